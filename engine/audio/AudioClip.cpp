#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"

namespace engine {
namespace {

// Every live clip, so closing the mixer can free their chunks first. Never destroyed: clips
// cached in other statics may die after it at exit.
struct Registry {
  std::mutex mutex;
  std::vector<AudioClip*> clips;
};
Registry& Clips() {
  static Registry& r = *new Registry;
  return r;
}

// Clips are decoded for the mixer on a thread of their own, so loading a scene's sounds
// does not hold back its first frame; a clip played before its turn is decoded at once by
// the one playing it. Never destroyed, like the registry: its thread sleeps until the end.
struct Decoder {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<AudioClip*> queue;
  AudioClip* busy = nullptr;  // being decoded on the thread now
  bool started = false;
};
Decoder& D() {
  static Decoder& d = *new Decoder;
  return d;
}

// The top byte is cast first: as an int, 0x80 or more shifted by 24 would run into the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint64_t Le64(const unsigned char* p) { return Le32(p) | uint64_t(Le32(p + 4)) << 32; }

enum class Kind { Unknown, Wav, Ogg };

// Goes by content, so a wrong file extension does not matter. A file shorter than a signature
// counts as Unknown, while readable tells whether it opened at all.
Kind Sniff(const std::string& file, bool& readable) {
  std::ifstream in(file, std::ios::binary);
  readable = static_cast<bool>(in);
  std::array<char, 12> head{};
  in.read(head.data(), head.size());
  if (in.gcount() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) return Kind::Ogg;
  if (in.gcount() == 12 && (std::memcmp(head.data(), "RIFF", 4) == 0 || std::memcmp(head.data(), "RF64", 4) == 0) &&
      std::memcmp(head.data() + 8, "WAVE", 4) == 0)
    return Kind::Wav;
  return Kind::Unknown;
}

}  // namespace

std::optional<OggVorbisInfo> AudioClip::ReadOggVorbisInfo(const std::string& file, std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<OggVorbisInfo> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) return fail("cannot be read");

  // Walk the pages by their headers, skipping the bodies: the last page of the first logical
  // stream carries the total sample count. A damaged or cut tail ends the walk at the last
  // whole page.
  OggVorbisInfo info;
  bool first = true;
  uint32_t serial = 0;
  int64_t frames = -1;
  for (uint64_t pos = 0; pos + 27 <= size;) {
    unsigned char h[27];
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0) break;
    const int segments = h[26];
    unsigned char lacing[255];
    if (pos + 27 + segments > size || !in.read(reinterpret_cast<char*>(lacing), segments)) break;
    uint64_t body = 0;
    for (int i = 0; i < segments; ++i) body += lacing[i];
    if (pos + 27 + segments + body > size) break;
    const uint64_t granule = Le64(h + 6);
    const uint32_t pageSerial = Le32(h + 14);
    if (first) {
      if (!(h[5] & 0x02)) return fail("does not start an Ogg stream");
      // The identification header is the first packet, alone on the first page.
      size_t packet = 0;
      for (int i = 0; i < segments; ++i) {
        packet += lacing[i];
        if (lacing[i] < 255) break;
      }
      std::vector<unsigned char> id(packet);
      if (!in.read(reinterpret_cast<char*>(id.data()), static_cast<std::streamsize>(packet))) break;
      if (packet < 7 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0)
        return fail("is Ogg but not Vorbis");
      if (packet < 30) return fail("has a damaged Vorbis header");
      info.channels = id[11];
      info.rate = static_cast<int>(std::min<uint32_t>(Le32(id.data() + 12), INT32_MAX));
      if (Le32(id.data() + 7) != 0 || info.channels == 0 || info.rate == 0 || !(id[29] & 1))
        return fail("has a damaged Vorbis header");
      serial = pageSerial;
      first = false;
    } else if (pageSerial == serial && granule != ~uint64_t{0} && granule <= uint64_t(INT64_MAX)) {
      frames = static_cast<int64_t>(granule);
    }
    if (pageSerial == serial && (h[5] & 0x04)) break;  // end of stream
    pos += 27 + segments + body;
  }
  if (first) return fail("is not an Ogg stream");
  if (frames <= 0) return fail("has no audio pages");
  info.frames = frames;
  return info;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file) {
  bool readable = false;
  Kind kind = Sniff(file, readable);
  auto refuse = [&file](const std::string& why) -> std::shared_ptr<AudioClip> {
    Log::Warning("Audio: '" + file + "' " + why + "; no sound from it");
    return nullptr;
  };
  if (!readable) return refuse("cannot be read");

  if (kind == Kind::Ogg) {
    std::string why;
    auto info = ReadOggVorbisInfo(file, &why);
    if (!info) return refuse(why);
    // Samples are counted per channel, so 441000 at 44100 Hz last 10 seconds in mono and stereo
    // alike.
    double length = static_cast<double>(info->frames) / info->rate;
    return std::shared_ptr<AudioClip>(new AudioClip(file, length, info->rate, info->channels));
  }
  if (kind == Kind::Wav) {
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &wav, &buffer, &bytes))
      return refuse(std::string("is not a readable WAV (") + SDL_GetError() + ")");
    // Bytes for one sample on each channel: 16-bit stereo gives 16 / 8 * 2 = 4, so 176400 bytes at
    // 44100 Hz last one second. The samples themselves are not kept; the mixer loads the file
    // again for playing.
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    SDL_FreeWAV(buffer);
    if (frameBytes == 0 || wav.freq <= 0) return refuse("has a damaged WAV format");
    double length = static_cast<double>(bytes / frameBytes) / wav.freq;
    return std::shared_ptr<AudioClip>(new AudioClip(file, length, wav.freq, wav.channels));
  }
  return refuse("is neither WAV nor Ogg Vorbis");
}

AudioClip::AudioClip(std::string file, double length, int frequency, int channels)
    : file_(std::move(file)),
      name_(std::filesystem::path(file_).stem().string()),
      length_(length),
      frequency_(frequency),
      channels_(channels) {
  {
    std::lock_guard lock(Clips().mutex);
    Clips().clips.push_back(this);
  }
  if (Audio::HasDevice()) QueueDecode();  // decoded now rather than on the first play
}

AudioClip::~AudioClip() {
  {
    // Leaves the registry before its chunk is freed, so DropAllChunks cannot reach a clip that is
    // half destroyed.
    std::lock_guard lock(Clips().mutex);
    std::erase(Clips().clips, this);
  }
  DropChunk();
}

void AudioClip::QueueDecode() {
  Decoder& d = D();
  std::lock_guard lock(d.mutex);
  if (chunk_ || chunkFailed_ || std::find(d.queue.begin(), d.queue.end(), this) != d.queue.end()) return;
  d.queue.push_back(this);
  if (!d.started) {
    try {
      Threads::Start("audio decode", &AudioClip::DecodeQueued).detach();
      d.started = true;
    } catch (const std::system_error&) {
      d.queue.clear();  // no thread to be had: each clip is decoded on its first play
      return;
    }
  }
  d.changed.notify_all();
}

void AudioClip::DecodeQueued() {
  Decoder& d = D();
  std::unique_lock lock(d.mutex);
  while (true) {
    d.changed.wait(lock, [&d] { return !d.queue.empty(); });
    AudioClip* clip = d.queue.front();
    d.queue.pop_front();
    d.busy = clip;
    lock.unlock();
    Mix_Chunk* chunk = Mix_LoadWAV(clip->file_.c_str());
    std::string why = chunk ? "" : Mix_GetError();
    lock.lock();
    clip->Decoded(chunk, why);
    d.busy = nullptr;
    d.changed.notify_all();
  }
}

// Caller holds the decoder's lock.
void AudioClip::Decoded(Mix_Chunk* chunk, const std::string& why) {
  chunk_ = chunk;
  if (!chunk_) {
    chunkFailed_ = true;
    Log::Warning("Audio: the mixer cannot decode '" + file_ + "' (" + why + "); it plays silently");
  }
}

// Takes this clip out of the decoder's hands: off its queue, or waited for when it is being
// decoded now. lock holds the decoder's mutex.
void AudioClip::Unqueue(std::unique_lock<std::mutex>& lock) {
  Decoder& d = D();
  d.changed.wait(lock, [&d, this] { return d.busy != this; });
  std::erase(d.queue, this);
}

Mix_Chunk* AudioClip::Chunk() {
  std::unique_lock lock(D().mutex);
  Unqueue(lock);
  if (chunk_ || chunkFailed_ || !Audio::HasDevice()) return chunk_;
  // Asked for before the decoding thread came to it: decoded here, now.
  lock.unlock();
  Mix_Chunk* chunk = Mix_LoadWAV(file_.c_str());
  std::string why = chunk ? "" : Mix_GetError();
  lock.lock();
  Decoded(chunk, why);
  return chunk_;
}

void AudioClip::DropChunk() {
  std::unique_lock lock(D().mutex);
  Unqueue(lock);
  if (chunk_) Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
  chunkFailed_ = false;
}

void AudioClip::DropAllChunks() {
  // Channels must have been halted by now, as Audio::Shutdown does, or the mixer would be playing
  // freed samples.
  std::lock_guard lock(Clips().mutex);
  for (AudioClip* c : Clips().clips) c->DropChunk();
}

}  // namespace engine
