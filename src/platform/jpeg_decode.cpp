#include "platform/jpeg_decode.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// A progressive picture may not hold more scans than a sound encoder
// writes: thousands of empty scans would keep the decoder busy for minutes.
constexpr int MaxScans = 500;
// Working memory of the decoder besides the pixels (a progressive picture
// keeps all its coefficients): a small damaged file may not claim gigabytes.
constexpr long MaxWorkingMemory = 512L << 20;

struct JpegErrors {
  jpeg_error_mgr base;  // first: the library hands back a pointer to it
  jmp_buf jump;
};

// Every fatal error of the library ends here and jumps back to DecodeJpeg.
void JumpBack(j_common_ptr info) { longjmp(((JpegErrors*)info->err)->jump, 1); }

// Warnings (such as stray bytes between segments, or data that ends early,
// whose rest the library fills) are counted, never printed.
void CountWarning(j_common_ptr info, int level) {
  if (level < 0) info->err->num_warnings++;
}

void LimitScans(j_common_ptr info) {
  if (info->is_decompressor && ((j_decompress_ptr)info)->input_scan_number > MaxScans) JumpBack(info);
}

}  // namespace

// The one frame that holds the jump target: C style, with nothing in it that
// needs destroying, and the only value changed after setjmp and read after a
// jump kept volatile.
uint8_t* DecodeJpeg(const uint8_t* bytes, size_t size, int maxSide, int* width, int* height) {
  if (!bytes || size < 4 || size > ULONG_MAX || maxSide <= 0) return nullptr;
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  uint8_t* volatile pixels = nullptr;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  errors.base.emit_message = CountWarning;
  progress.progress_monitor = LimitScans;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    free(pixels);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = MaxWorkingMemory;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes, (unsigned long)size);
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > (unsigned)maxSide ||
      info.image_height > (unsigned)maxSide)
    JumpBack((j_common_ptr)&info);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const size_t rowBytes = (size_t)info.output_width * 4;
  if (info.output_components == 4) pixels = (uint8_t*)malloc(rowBytes * info.output_height);
  if (!pixels) JumpBack((j_common_ptr)&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  *width = (int)info.output_width;
  *height = (int)info.output_height;
  jpeg_destroy_decompress(&info);
  return pixels;
}
