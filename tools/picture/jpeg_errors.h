#pragma once
// libjpeg reports a fatal error by calling the error manager's exit; here it keeps the
// message and jumps back to the setjmp of the call that started the work.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace picture {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void jump_out_of_libjpeg(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Sets `info.err` up to jump; returns the manager for further settings.
inline jpeg_error_mgr& jumping_errors(jpeg_error_mgr*& err, JpegErrors& errors) {
    err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_out_of_libjpeg;
    return errors.manager;
}

}  // namespace picture
