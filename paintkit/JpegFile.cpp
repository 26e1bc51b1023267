/*
 * Turns RGBA pixels into JPEG and JPEG back into pictures through libjpeg, whose fatal errors
 * become a false or empty result with a reason. The public methods check arguments and own the
 * buffers; EncodeInto, HeaderOf and DecodeInto do the library work under a setjmp that OnError
 * jumps back to. Encoded bytes leave through a growing string or a fixed buffer handed to a sink.
 * Loading checks the file size, then the header's dimensions, and only then allocates a picture
 * and decodes into it.
 */
#include "paintkit/JpegFile.h"

// jpeglib.h wants FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/Files.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"

namespace paintkit {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: we jump back to
// the setjmp in the calling function. Those functions keep only plain locals, so the jump
// skips no destructor. Warnings (a truncated file is one) are counted, not printed.
struct ErrorManager {
  // Must stay the first member: the callbacks receive a pointer to this part and cast it back to
  // the whole ErrorManager.
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
};

// The message has to be formatted before the jump, because the function it lands in destroys the
// libjpeg object at once.
void OnError(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Counts each warning but keeps only the first one's text. Decoding carries on after a warning, so
// DecodeScaled has to look at the count itself.
void OnMessage(j_common_ptr c, int level) {
  if (level >= 0) return;  // trace messages
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  if (e->warnings++ == 0) (*c->err->format_message)(c, e->message);
}

// jpeg_std_error fills in the default handlers, so the two overrides must follow it. Returning e
// lets the call sit in an argument list.
ErrorManager* InitErrors(ErrorManager* e) {
  jpeg_std_error(&e->pub);
  e->pub.error_exit = OnError;
  e->pub.emit_message = OnMessage;
  e->message[0] = 0;
  e->warnings = 0;
  return e;
}

// Compressed bytes go straight into a std::string that grows as needed.
struct StringDestination {
  jpeg_destination_mgr pub;
  std::string* out;
  size_t used;
};

// The string's current length is the room on offer, which is why Encode resizes it beforehand and
// DestTerm trims it afterwards.
void DestInit(j_compress_ptr c) {
  auto* d = reinterpret_cast<StringDestination*>(c->dest);
  d->used = 0;
  d->pub.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
  d->pub.free_in_buffer = d->out->size();
}

// Doubles the string, to at least 65536 bytes, and goes on behind the old contents: a full 100000
// bytes become 200000 with 100000 free. The write pointer is worked out anew because resize may
// move the data.
boolean DestGrow(j_compress_ptr c) {
  auto* d = reinterpret_cast<StringDestination*>(c->dest);
  size_t used = d->out->size();  // libjpeg only calls this once the buffer is full
  // Failure is only noted in the catch block and reported after it: error_exit leaves by longjmp,
  // which must not jump out of an active exception handler.
  bool grown = true;
  try {
    d->out->resize(std::max<size_t>(used * 2, 65536));
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) {
    c->err->msg_code = JERR_OUT_OF_MEMORY;
    (*c->err->error_exit)(reinterpret_cast<j_common_ptr>(c));
  }
  d->pub.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data() + used);
  d->pub.free_in_buffer = d->out->size() - used;
  return TRUE;
}

// Cuts off the unused tail: 200000 bytes with 30000 still free become 170000.
void DestTerm(j_compress_ptr c) {
  auto* d = reinterpret_cast<StringDestination*>(c->dest);
  d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

// Or to a sink, through a fixed buffer.
constexpr size_t kSinkBuffer = size_t(256) << 10;
struct SinkDestination {
  jpeg_destination_mgr pub;
  const JpegFile::Sink* sink;
  JOCTET* buffer;
};

void SinkInit(j_compress_ptr c) {
  auto* d = reinterpret_cast<SinkDestination*>(c->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kSinkBuffer;
}

void SinkFailed(j_compress_ptr c) {
  c->err->msg_code = JERR_FILE_WRITE;
  (*c->err->error_exit)(reinterpret_cast<j_common_ptr>(c));
}

// Hands over the whole buffer without consulting free_in_buffer, which libjpeg need not have
// brought up to date at this point. A sink that returns false ends the encode through SinkFailed.
boolean SinkFlush(j_compress_ptr c) {
  auto* d = reinterpret_cast<SinkDestination*>(c->dest);
  if (!(*d->sink)(d->buffer, kSinkBuffer)) SinkFailed(c);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kSinkBuffer;
  return TRUE;
}

// Sends the remainder: 600000 bytes of output arrive as two blocks of 262144 and a last one of
// 75712. A remainder of zero sends nothing.
void SinkTerm(j_compress_ptr c) {
  auto* d = reinterpret_cast<SinkDestination*>(c->dest);
  size_t n = kSinkBuffer - d->pub.free_in_buffer;
  if (n && !(*d->sink)(d->buffer, n)) SinkFailed(c);
}

// One of out or sink, one of rgba or rowSource (which fills strip, 16 rows of width pixels).
// The buffers are the caller's.
bool EncodeInto(const uint8_t* rgba, int width, int height, int pitch, int quality, std::string* out,
                const JpegFile::Sink* sink, JOCTET* sinkBuffer, const JpegFile::Rows* rowSource, uint8_t* strip,
                ErrorManager* err) {
  jpeg_compress_struct c;
  StringDestination dest;
  SinkDestination sinkDest;
  c.err = &err->pub;
  // Set before the first libjpeg call, since any of them may end in OnError. The buffers belong to
  // the caller, so its vectors are still freed normally after the false return.
  if (setjmp(err->jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  // The destination is set only now because jpeg_create_compress clears the struct, keeping err.
  if (sink) {
    sinkDest.pub.init_destination = SinkInit;
    sinkDest.pub.empty_output_buffer = SinkFlush;
    sinkDest.pub.term_destination = SinkTerm;
    sinkDest.sink = sink;
    sinkDest.buffer = sinkBuffer;
    c.dest = &sinkDest.pub;
  } else {
    dest.pub.init_destination = DestInit;
    dest.pub.empty_output_buffer = DestGrow;
    dest.pub.term_destination = DestTerm;
    dest.out = out;
    c.dest = &dest.pub;
  }
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  // Four bytes are read per pixel and the fourth is ignored, so alpha does not affect the file.
  c.input_components = 4;
  c.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Full-resolution color: outlines are black on bright paint, and halved chroma would
  // bleed a little more every time the page is saved again.
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  c.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&c, TRUE);
  JSAMPROW rows[16];
  // Rows go in up to 16 at a time: a 40-row picture takes batches of 16, 16 and 8. next_scanline
  // advances only in jpeg_write_scanlines, so rowSource is told the first row of its batch.
  while (c.next_scanline < c.image_height) {
    int n = 0;
    for (; n < 16 && c.next_scanline + JDIMENSION(n) < c.image_height; ++n)
      rows[n] = rowSource ? strip + size_t(n) * width * 4
                          : const_cast<JSAMPROW>(rgba + size_t(c.next_scanline + JDIMENSION(n)) * pitch);
    if (rowSource) (*rowSource)(int(c.next_scanline), n, strip, width * 4);
    jpeg_write_scanlines(&c, rows, JDIMENSION(n));
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

bool HeaderOf(const void* bytes, size_t size, JpegFile::Header* header, ErrorManager* err) {
  jpeg_decompress_struct d;
  d.err = &err->pub;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(size));
  // TRUE makes a stream that holds only tables and no picture an error.
  jpeg_read_header(&d, TRUE);
  header->width = int(d.image_width);
  header->height = int(d.image_height);
  header->components = d.num_components;
  jpeg_destroy_decompress(&d);
  return true;
}

// width x height is the output size at scale eighths / 8 of the picture's own.
bool DecodeInto(const void* bytes, size_t size, uint8_t* pixels, int pitch, int width, int height, int eighths,
                ErrorManager* err) {
  jpeg_decompress_struct d;
  d.err = &err->pub;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(size));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_RGBA;
  d.dct_method = JDCT_ISLOW;
  d.scale_num = unsigned(eighths);
  d.scale_denom = 8;
  jpeg_calc_output_dimensions(&d);
  // The caller sized pixels for width x height, so any other output size would not match that
  // memory. This return sets no message of its own.
  if (int(d.output_width) != width || int(d.output_height) != height) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels + size_t(d.output_scanline) * pitch;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

void Set(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool JpegFile::Encode(const uint8_t* rgba, int width, int height, int pitch, int quality, std::string& out,
                      std::string* error) {
  if (!rgba || width <= 0 || height <= 0 || width > 65500 || height > 65500) {
    Set(error, "nothing to encode");
    return false;
  }
  ErrorManager err;
  // Whatever out held is lost, and after a libjpeg failure it is left empty. A 1000 x 1000 picture
  // starts with 1065536 bytes; DestGrow takes over if they run out.
  out.clear();
  // Quality 100 of a drawing is rarely above a byte and a half a pixel.
  out.resize(size_t(width) * height + 65536);
  if (!EncodeInto(rgba, width, height, pitch, std::clamp(quality, 1, 100), &out, nullptr, nullptr, nullptr, nullptr,
                  InitErrors(&err))) {
    Set(error, err.message);
    out.clear();
    return false;
  }
  return true;
}

// The sink receives bytes while encoding runs, so a false result may follow a part already
// delivered.
bool JpegFile::Encode(const uint8_t* rgba, int width, int height, int pitch, int quality, const Sink& sink,
                      std::string* error) {
  if (!rgba || width <= 0 || height <= 0 || width > 65500 || height > 65500 || !sink) {
    Set(error, "nothing to encode");
    return false;
  }
  ErrorManager err;
  std::vector<JOCTET> buffer(kSinkBuffer);
  if (!EncodeInto(rgba, width, height, pitch, std::clamp(quality, 1, 100), nullptr, &sink, buffer.data(), nullptr,
                  nullptr, InitErrors(&err))) {
    Set(error, err.message);
    return false;
  }
  return true;
}

// Asks for at most 16 rows at a time, top to bottom, so the whole picture need not be in memory: a
// width of 2000 needs a strip of 128000 bytes.
bool JpegFile::Encode(const Rows& rows, int width, int height, int quality, const Sink& sink, std::string* error) {
  if (!rows || width <= 0 || height <= 0 || width > 65500 || height > 65500 || !sink) {
    Set(error, "nothing to encode");
    return false;
  }
  ErrorManager err;
  std::vector<JOCTET> buffer(kSinkBuffer);
  std::vector<uint8_t> strip(size_t(width) * 16 * 4);
  if (!EncodeInto(nullptr, width, height, 0, std::clamp(quality, 1, 100), nullptr, &sink, buffer.data(), &rows,
                  strip.data(), InitErrors(&err))) {
    Set(error, err.message);
    return false;
  }
  return true;
}

std::optional<JpegFile::Header> JpegFile::ReadHeader(const void* bytes, size_t size, std::string* error) {
  if (!bytes || size == 0) {
    Set(error, "empty");
    return std::nullopt;
  }
  const auto* b = static_cast<const unsigned char*>(bytes);
  // The size test comes first so that three bytes exist to compare. Data without the JPEG start
  // bytes gets its own message, and libjpeg is not started for it.
  if (size < 3 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) {
    Set(error, "not a JPEG");
    return std::nullopt;
  }
  ErrorManager err;
  Header h;
  if (!HeaderOf(bytes, size, &h, InitErrors(&err))) {
    Set(error, std::string("not a readable JPEG (") + err.message + ")");
    return std::nullopt;
  }
  return h;
}

std::shared_ptr<engine::Picture> JpegFile::Decode(const void* bytes, size_t size, int expectWidth, int expectHeight,
                                                  std::string* error, const JpegLimits& limits) {
  return DecodeScaled(bytes, size, expectWidth, expectHeight, 0, 0, error, limits);
}

std::shared_ptr<engine::Picture> JpegFile::DecodeReduced(const void* bytes, size_t size, int minWidth, int minHeight,
                                                         std::string* error, const JpegLimits& limits) {
  return DecodeScaled(bytes, size, 0, 0, minWidth, minHeight, error, limits);
}

std::shared_ptr<engine::Picture> JpegFile::DecodeScaled(const void* bytes, size_t size, int expectWidth,
                                                        int expectHeight, int minWidth, int minHeight,
                                                        std::string* error, const JpegLimits& limits) {
  auto header = ReadHeader(bytes, size, error);
  if (!header) return nullptr;
  // The header decides before a single pixel is decoded: a picture bomb costs nothing.
  if (header->width <= 0 || header->height <= 0 || header->width > limits.maxSide || header->height > limits.maxSide ||
      int64_t(header->width) * header->height > limits.maxPixels) {
    Set(error, "too large (" + std::to_string(header->width) + " x " + std::to_string(header->height) + ")");
    return nullptr;
  }
  // An expected side of 0 or less is not checked, which is how DecodeReduced switches this test
  // off.
  if ((expectWidth > 0 && header->width != expectWidth) || (expectHeight > 0 && header->height != expectHeight)) {
    Set(error, std::to_string(header->width) + " x " + std::to_string(header->height) + ", expected " +
                   std::to_string(expectWidth) + " x " + std::to_string(expectHeight));
    return nullptr;
  }
  // The smallest DCT scale that still gives minWidth x minHeight, as libjpeg rounds it (up).
  auto scaled = [](int side, int eighths) { return int((int64_t(side) * eighths + 7) / 8); };
  // Full size stays when no smaller scale is enough. For 2208 x 1242 and a minimum of 500 x 300, n
  // = 1 gives 276 x 156, too small; n = 2 gives 552 x 311 and is taken.
  int eighths = 8;
  if (minWidth > 0 || minHeight > 0)
    for (int n = 1; n < 8; ++n)
      if (scaled(header->width, n) >= minWidth && scaled(header->height, n) >= minHeight) {
        eighths = n;
        break;
      }
  const int w = scaled(header->width, eighths), h = scaled(header->height, eighths);
  auto picture = engine::Picture::Create(w, h, engine::Color::White());
  if (!picture) {
    Set(error, "out of memory");
    return nullptr;
  }
  ErrorManager err;
  if (!DecodeInto(bytes, size, picture->Pixels(), picture->Pitch(), w, h, eighths, InitErrors(&err))) {
    Set(error, std::string("damaged (") + err.message + ")");
    return nullptr;
  }
  // libjpeg only warns about a cut-off file and fills in the missing part, so DecodeInto still
  // returns true; the count is what rejects the picture.
  if (err.warnings > 0) {
    Set(error, std::string("truncated or damaged (") + err.message + ")");
    return nullptr;
  }
  return picture;
}

std::optional<std::string> JpegFile::ReadBounded(const std::string& path, std::string* error,
                                                 const JpegLimits& limits) {
  // The size comes from the file system, so an oversized file is turned down before its contents
  // are read.
  auto st = engine::Files::Stat(path);
  if (!st) {
    Set(error, "missing");
    return std::nullopt;
  }
  if (!st->regular) {
    Set(error, "not a file");
    return std::nullopt;
  }
  if (st->size == 0) {
    Set(error, "empty");
    return std::nullopt;
  }
  if (st->size > limits.maxFileBytes) {
    Set(error, "file too large (" + std::to_string(st->size) + " bytes)");
    return std::nullopt;
  }
  auto bytes = engine::Platform::ReadFile(path);
  if (!bytes) Set(error, "unreadable");
  return bytes;
}

std::shared_ptr<engine::Picture> JpegFile::Load(const std::string& path, int expectWidth, int expectHeight,
                                                std::string* error, const JpegLimits& limits) {
  auto bytes = ReadBounded(path, error, limits);
  if (!bytes) return nullptr;
  return Decode(bytes->data(), bytes->size(), expectWidth, expectHeight, error, limits);
}

}  // namespace paintkit
