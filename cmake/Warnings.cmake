# Warnings for every target of the tree.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# GCC marks some template statics of the standard library "unique" symbols, which makes
# the loader keep a module mapped for good; module state must go when the module does.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
