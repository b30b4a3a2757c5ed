/*
 * Supplies the function pointer types and plain C-layout records a caller needs to cast a
 * looked-up export and call it. The band conversion and encode-output types share one handle: it
 * comes from InitBandProcFn, is passed to each of them, and goes back through FreeBandProcFn. The
 * remaining types carry no handle; they work on caller-supplied pointers and buffers and return a
 * 32-bit integer. Signatures and record layouts are a binary contract, so a change here has to be
 * matched by the library.
 */
#pragma once
// The exports of R4ZDTH95.DLL as a program that loads it by name sees them. The library
// links against nothing of its callers; callers look each export up with these types.
#include <cstdint>

// Callers hold this by pointer alone, so its size and layout can change without rebuilding them.
struct BandProc;  // opaque

// Local date and time, the platform's 16-byte record.
struct R4TimeRecord {
    // Eight 16-bit fields make 16 bytes without padding. The order matters: day_of_week stands
    // between month and day, as in the platform's SYSTEMTIME.
    std::uint16_t year, month, day_of_week, day, hour, minute, second, milliseconds;
};

// Signed edges in the order of the platform's RECT.
struct R4Rect {
    std::int32_t left, top, right, bottom;
};

// The level-1 job description GetJob32 writes: records first, their texts after them in
// the same buffer.
struct R4JobInfo1 {
    // The order and widths follow the platform's JOB_INFO_1. With 8-byte pointers, four bytes of
    // padding follow this field and the record takes 96 bytes; with 4-byte pointers it takes 64.
    std::uint32_t job_id;
    // The text pointers lead into the buffer that holds the record. They end with that buffer, are
    // not freed on their own, and copying the record does not copy the texts.
    char* printer_name;
    char* machine_name;
    char* user_name;
    char* document;
    char* datatype;
    char* status_text;
    std::uint32_t status;
    std::uint32_t priority;
    std::uint32_t position;
    std::uint32_t total_pages;
    std::uint32_t pages_printed;
    // Held by value, so it adds its 16 bytes to the record itself.
    R4TimeRecord submitted;
};

extern "C" {
using InitBandProcFn = BandProc* (*)();
using DoConvertBandFn = std::int32_t (*)(BandProc*, std::int32_t stride, std::int32_t width, std::int32_t height,
                                         std::int32_t x0, std::int32_t y0, const std::uint8_t* pixels);
using FreeBandProcFn = void (*)(BandProc*);
using InitEncodeOutFn = std::int32_t (*)(BandProc*, std::int32_t width, std::int32_t height, std::int32_t landscape);
using FreeEncodeOutFn = void (*)(BandProc*);
using OutputDecodeDataFn = std::int32_t (*)(BandProc*, std::uint32_t plane, std::uint32_t block, std::uint8_t* buffer,
                                            std::uint32_t length, std::uint32_t* needed);

using GetTime32Fn = std::int32_t (*)(R4TimeRecord*);
using GetComputerName32Fn = std::int32_t (*)(std::uint32_t size, char* buffer);
using GetUserName32Fn = std::int32_t (*)(std::uint32_t size, char* buffer);
using GetPCIP32Fn = std::int32_t (*)(std::uint32_t* address);
using CopyFile32Fn = std::int32_t (*)(const char* source, const char* destination);
using MoveFile32Fn = std::int32_t (*)(const char* source, const char* destination);
using CreateFullPath32Fn = std::int32_t (*)(const char* directory);
using MyGetNumberFormat32Fn = std::int32_t (*)(char* out, const char* number, std::uint32_t* size);
using MyGetFileSize32Fn = std::int32_t (*)(const std::int32_t* file);
using MyGetPrinterHandle32Fn = std::int32_t (*)(void** handle, const char* printer);
using MyClosePrinterHandle32Fn = std::int32_t (*)(void** handle);
using MyGetPrinterInfo2Fn = std::int32_t (*)(const char* printer, char* out, std::uint32_t size);
using GetJob32Fn = std::int32_t (*)(const char* printer, const std::uint32_t* level, std::uint8_t* buffer,
                                    std::uint32_t* size, std::uint32_t* count);
using GetJobID32Fn = std::int32_t (*)(const char* printer, std::uint32_t* job_id);
using CheckFilePort32Fn = std::int32_t (*)(const char* port, std::uint32_t* result);
using CompFilePort32Fn = std::int32_t (*)(const char* printer, const char* port, std::uint32_t* result);
using CheckAndCopySplFile32Fn = std::int32_t (*)(const std::uint32_t* tag, std::uint32_t* job);
using GetAcctCode32Fn = std::int32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
using GetJobGate32Fn = std::int32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
using BrowsAndGetFolderName32Fn = std::int32_t (*)(void* owner, char* path, const char* title);
using PlayEmfBits32Fn = std::int32_t (*)(void* dc, const R4Rect* rect, const char* file);
using OutlineTextFn = std::int32_t (*)(void* dc, std::int32_t x, std::int32_t y, const char* text, std::int32_t length);
using StringLeft32Fn = std::int32_t (*)(const char* text, char* out, std::int32_t limit);
using StringRight32Fn = std::int32_t (*)(const char* text, char* out, std::int32_t limit);
}
