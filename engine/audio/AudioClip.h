#pragma once
// A sound loaded from a WAV or Ogg Vorbis file. Its length is read from the file itself, so it
// is right with or without an audio device; the mixer's decoded copy (Mix_Chunk) is owned by
// the clip while the mixer is open, made on a decoding thread as soon as the clip is loaded.
// Clips are shared (Resources caches them, sources hold them).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct Mix_Chunk;

namespace engine {

// What an Ogg Vorbis file says about itself, without decoding it.
struct OggVorbisInfo {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;  // per channel
};

class AudioClip {
 public:
  // Null, with one warning, when the file is missing or not a readable WAV or Ogg Vorbis.
  static std::shared_ptr<AudioClip> LoadFile(const std::string& file);
  // The length of an Ogg Vorbis stream from its headers and last page; why says what failed.
  static std::optional<OggVorbisInfo> ReadOggVorbisInfo(const std::string& file, std::string* why = nullptr);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }  // the file name without folder and extension
  const std::string& File() const { return file_; }
  double Length() const { return length_; }     // seconds
  int Frequency() const { return frequency_; }  // of the file, not of the mixer
  int ChannelCount() const { return channels_; }

  // The mixer's copy; null when the mixer is closed or cannot decode it. Waits for the
  // decoding thread when it is at this clip, and decodes here when it has not come to it yet.
  Mix_Chunk* Chunk();

 private:
  friend class Audio;
  AudioClip(std::string file, double length, int frequency, int channels);
  void DropChunk();  // before the mixer closes
  static void DropAllChunks();
  void QueueDecode();
  static void DecodeQueued();  // the decoding thread
  void Decoded(Mix_Chunk* chunk, const std::string& why);
  void Unqueue(std::unique_lock<std::mutex>& lock);

  std::string file_;
  std::string name_;
  double length_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  // Guarded by the decoder's lock.
  Mix_Chunk* chunk_ = nullptr;
  bool chunkFailed_ = false;  // tried with this mixer and failed; do not retry every play
};

}  // namespace engine
