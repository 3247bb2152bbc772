// Stopping and starting a service as the driver does, the same cases on every backend: on
// Windows a test service in the service control manager, on Linux a registry-held service.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/services.h"
#include "tests/support/machine_folder.h"
#include "tests/support/test_service.h"

namespace platform {
namespace {

/// The state once the service has settled (a pending state lasts a moment on Windows).
uint32_t SettledState(const Service& service) {
  ServiceStatus status;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (service.QueryStatus(&status) != 0) return 0;
    if (status.state == kServiceStopped || status.state == kServiceRunning) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return status.state;
}

TEST(ServicesContractTest, AMissingServiceCannotBeOpened) {
  const hcon_test::MachineFolder machine;
  std::unique_ptr<Service> service;
  EXPECT_EQ(Service::Open("HconNoSuchService", &service), kErrorServiceDoesNotExist);
  EXPECT_EQ(service, nullptr);
}

TEST(ServicesContractTest, StopAndStartRefuseTheStateTheServiceIsIn) {
  const hcon_test::MachineFolder machine;
  const hcon_test::TestService installed("HconContractService", machine.WindowsPath("log"));
  std::unique_ptr<Service> service;
  ASSERT_EQ(Service::Open("hconcontractservice", &service), 0u);
  EXPECT_EQ(SettledState(*service), kServiceStopped);
  EXPECT_EQ(service->Stop(), kErrorServiceNotActive);

  EXPECT_EQ(service->Start(), 0u);
  EXPECT_EQ(SettledState(*service), kServiceRunning);
  EXPECT_EQ(service->Start(), kErrorServiceAlreadyRunning);

  EXPECT_EQ(service->Stop(), 0u);
  EXPECT_EQ(SettledState(*service), kServiceStopped);
}

}  // namespace
}  // namespace platform
