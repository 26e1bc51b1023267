#pragma once
// Remote configuration: registered defaults, one flat JSON document fetched from the
// "RemoteConfigUrl" address on the services worker (throttled, with ETag), activated values
// kept in the services store and in force from the next start. Getters answer from the
// current state on any thread. The default, fetched and active values are the run's
// (services::ClientState).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "services/ServicesClient.h"

namespace services {

using ConfigVariant = std::variant<bool, int64_t, std::string>;

class ConfigValue {
 public:
  enum class Source { Static, Default, Remote };
  ConfigValue() = default;
  ConfigValue(ConfigVariant value, Source source) : value_(std::move(value)), source_(source) {}
  bool BooleanValue() const;
  int64_t LongValue() const;
  std::string StringValue() const;
  Source GetSource() const { return source_; }

 private:
  ConfigVariant value_ = std::string();
  Source source_ = Source::Static;
};

enum class FetchStatus { Success, Failure, Pending };
enum class FetchFailure { Invalid, Throttled, Error };

struct ConfigInfo {
  int64_t FetchTime = 0;  // seconds since 1970 of the last successful fetch, 0 if none
  int64_t ThrottledEndTime = 0;
  FetchStatus LastFetchStatus = FetchStatus::Pending;
  FetchFailure LastFetchFailure = FetchFailure::Invalid;
};

// The fixed text form of times in log lines: "2026-12-25 01:02:03 UTC".
std::string FormatTime(int64_t secondsSince1970);

class RemoteConfig {
 public:
  // Registers the defaults on the worker, then runs doneOnMain on the main thread.
  static void SetDefaultsAsync(std::vector<std::pair<std::string, ConfigVariant>> defaults,
                               std::function<void()> doneOnMain);
  // One fetch on the worker; a cache younger than cacheExpirationSeconds answers without a
  // request. doneOnMain gets the task's outcome on the main thread.
  static void FetchAsync(int64_t cacheExpirationSeconds, std::function<void(TaskResult)> doneOnMain);
  // Puts the last fetched document in force and stores it; done (on the worker) learns
  // whether anything new was activated.
  static void ActivateAsync(std::function<void(TaskResult, bool)> doneOnWorker);

  static ConfigInfo Info();
  static std::vector<std::string> Keys();
  static ConfigValue GetValue(const std::string& key);

  // The worker's half: the store was opened (loads the stored active values).
  static void OnStoreOpened();
  // A fetched document read against the registered defaults: the values it would put in
  // force, or nothing when it is unusable as a whole (logged). Any thread.
  static std::optional<std::map<std::string, ConfigVariant>> ReadDocument(const std::string& body);
};

}  // namespace services
