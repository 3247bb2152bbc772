#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver/environment.h"

namespace hconqdx {

/// An environment for tests: a fixed clock, services whose pending states last a set time on
/// a virtual clock that only the waits advance, and child processes that are recorded instead
/// of run. Every call is written to `calls`.
class FakeEnvironment : public Environment {
 public:
  struct FakeService {
    uint32_t state = platform::kServiceRunning;
    uint32_t open_error = 0;
    uint32_t request_error = 0;  // a stop or start request fails with this when not 0
    uint32_t query_error = 0;
    uint32_t pending_ms = 0;  // how long a stop or start stays pending
    int pending_polls = 0;    // ... and for how many status queries at least
    uint32_t wait_hint_ms = 0;
    uint32_t state_after_start = platform::kServiceRunning;
    uint64_t settles_at = 0;  // virtual time when the pending state ends
    int polls_left = 0;
    uint32_t pending_target = 0;
  };

  platform::LocalTime Now() override { return {2024, 1, 15, 10, 30, 0, 0}; }

  uint32_t OpenService(std::string_view name) override {
    return Service(name) ? Service(name)->open_error : platform::kErrorServiceDoesNotExist;
  }

  uint32_t QueryServiceStatus(std::string_view name, platform::ServiceStatus* status) override {
    calls.push_back("query " + std::string(name) + " at " + std::to_string(clock_ms));
    FakeService* service = Service(name);
    if (!service) return platform::kErrorServiceDoesNotExist;
    if (service->query_error) return service->query_error;
    if (service->pending_target && clock_ms >= service->settles_at && --service->polls_left < 0) {
      service->state = service->pending_target;
      service->pending_target = 0;
    }
    status->state = service->state;
    status->wait_hint_ms = service->wait_hint_ms;
    return 0;
  }

  uint32_t StopService(std::string_view name) override {
    calls.push_back("stop " + std::string(name));
    return Request(name, platform::kServiceStopPending, platform::kServiceStopped);
  }

  uint32_t StartService(std::string_view name) override {
    calls.push_back("start " + std::string(name));
    FakeService* service = Service(name);
    return Request(name, platform::kServiceStartPending, service ? service->state_after_start : 0);
  }

  uint32_t RunProcess(std::string_view command_line, std::string_view current_folder,
                      uint32_t* exit_code) override {
    calls.push_back("run " + std::string(command_line) + " in " + std::string(current_folder));
    const size_t index = runs++;
    if (index < process_start_errors.size() && process_start_errors[index]) {
      return process_start_errors[index];
    }
    *exit_code = index < exit_codes.size() ? exit_codes[index] : 0;
    return 0;
  }

  void SleepSeconds(int seconds) override {
    if (seconds > 0) SleepMilliseconds(static_cast<uint32_t>(seconds) * 1000);
  }
  void SleepMilliseconds(uint32_t milliseconds) override {
    calls.push_back("sleep " + std::to_string(milliseconds));
    clock_ms += milliseconds;
  }
  int TerminationRequest() override { return termination_signal; }

  std::map<std::string, FakeService, std::less<>> services;
  std::vector<uint32_t> exit_codes;            // per child, in order; 0 when not given
  std::vector<uint32_t> process_start_errors;  // per child, in order; 0: it starts
  std::vector<std::string> calls;
  uint64_t clock_ms = 0;
  size_t runs = 0;
  int termination_signal = 0;  // what TerminationRequest answers

 private:
  FakeService* Service(std::string_view name) {
    auto found = services.find(name);
    return found == services.end() ? nullptr : &found->second;
  }

  uint32_t Request(std::string_view name, uint32_t pending, uint32_t target) {
    FakeService* service = Service(name);
    if (!service) return platform::kErrorServiceDoesNotExist;
    if (service->request_error) return service->request_error;
    const bool stopping = pending == platform::kServiceStopPending;
    if (stopping && service->state == platform::kServiceStopped) {
      return platform::kErrorServiceNotActive;
    }
    if (!stopping && service->state == platform::kServiceRunning) {
      return platform::kErrorServiceAlreadyRunning;
    }
    const bool pends = service->pending_ms || service->pending_polls;
    service->state = pends ? pending : target;
    service->pending_target = pends ? target : 0;
    service->settles_at = clock_ms + service->pending_ms;
    service->polls_left = service->pending_polls;
    return 0;
  }
};

}  // namespace hconqdx
