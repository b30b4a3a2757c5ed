#!/usr/bin/env python3
"""Writes the body of the raster-operation plan table (rop_plans.cpp) to standard output.

Each three-operand operation that uses the pattern gets the shortest plan of steps
found by a breadth-first search over what the destination and the temporary bitmap
hold, as truth tables over (pattern, source, destination); the rows every driver of
this kind spells out are kept as they are. Every plan is checked before it is written.
"""
P,S,D=0xF0,0xCC,0xAA
def op2(byte,first,second):
    r=0
    for t in range(8):
        if byte>>t&1:
            r|=((first if t&2 else ~first)&(second if t&1 else ~second))
    return r&0xFF
def ev(steps,ops):
    d=D;t=D
    for s,o in zip(steps,ops):
        if s==1:d=op2(o,P,d)
        elif s==2:d=op2(o,S,d)
        elif s==3:t=op2(o,P,t)
        elif s==4:t=op2(o,S,t)
        elif s==5:t=op2(o,d,t)
        elif s==6:d=op2(o,t,d)
    return d
tell={0xF0:([1],[0xCC]),0x5A:([1],[0x66]),0xA0:([1],[0x88]),0xFA:([1],[0xEE]),0x0F:([1],[0x33]),0x50:([1],[0x44]),
0xB8:([1,2,1],[0x66,0x88,0x66]),0xAC:([2,1,2],[0x66,0x88,0x66]),0x65:([3,4,6],[0xCC,0xDD,0x66]),
0xCA:([5,4,3,6],[0xCC,0x66,0x88,0x66]),0xE2:([3,5,4,6],[0xCC,0x66,0x88,0x66])}
for k,(s,o) in tell.items(): assert ev(s,o)==k,(hex(k),hex(ev(s,o)))
def uses_p(r): return ((r>>4)^r)&0x0F!=0
ops=[n*0x11 for n in range(16)]
# BFS over (d,t,tused)
from collections import deque
start=(D,D,False)
prev={start:None}
q=deque([(start,0)])
found={}
while q:
    st,depth=q.popleft()
    d,t,tu=st
    if d not in found: found[d]=st
    if depth==5: continue
    for s in range(1,7):
        if s==6 and not tu: continue
        for o in ops:
            if s==1:nd,nt=op2(o,P,d),t
            elif s==2:nd,nt=op2(o,S,d),t
            elif s==3:nd,nt=d,op2(o,P,t)
            elif s==4:nd,nt=d,op2(o,S,t)
            elif s==5:nd,nt=d,op2(o,d,t)
            else:nd,nt=op2(o,t,d),t
            ns=(nd,nt,tu or s in(3,4,5))
            if ns not in prev:
                prev[ns]=(st,s,o); q.append((ns,depth+1))
def path(st):
    steps=[];o=[]
    while prev[st] is not None:
        p,s,b=prev[st];steps.append(s);o.append(b);st=p
    return steps[::-1],o[::-1]
plans={}
missing=[]
for r in range(256):
    if not uses_p(r): continue
    if r in tell: plans[r]=tell[r]; continue
    if r not in found: missing.append(r); continue
    plans[r]=path(found[r])
    assert ev(*plans[r])==r
import sys
assert not missing, missing
# a plan that uses no pattern step would not need the pattern -> check every plan has step 1 or 3
bad=[hex(r) for r,(s,o) in plans.items() if not any(x in (1,3) for x in s)]
assert not bad, bad
out=[]
for r in range(256):
    if r in plans:
        s,o=plans[r]
        code=0
        for i,x in enumerate(s): code|=x<<(3*i)
        ob=o+[0]*(5-len(o))
        out.append("    {0x%04X, {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}},  // 0x%02X" % (code,*ob,r))
    else:
        out.append("    {0x0000, {0, 0, 0, 0, 0}},  // 0x%02X: no pattern" % r)
sys.stdout.write("\n".join(out)+"\n")
