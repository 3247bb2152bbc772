#pragma once

#include <string>
#include <vector>

#include "tests/e2e/driver_fixture.h"

namespace hcon_test {

/// A driver installed with the export command beside it, collecting from a copy of the sample
/// SQLite database into C:\csv logs\ (a folder with a blank). The product's two services are
/// registry-held and running; the settings name the user COLLECT with its eight-character
/// password and keep three generations.
class CollectionTest : public DriverTest {
 protected:
  CollectionTest();
  void SetUp() override;

  /// Copies `host_path` over the product database.
  void UseDatabase(const std::string& host_path);
  /// Rewrites registry.reg with the product key, the running database service and
  /// `product_services` (the sections of vkv21sj1 and vkv21sj0).
  void WriteServices(const std::string& product_services);
  /// A registry section of service `name` with `values`.
  static std::string ServiceSection(const std::string& name, const std::string& values);
  /// The DWORD State of a registry-held service as registry.reg holds it ("" when missing).
  std::string ServiceState(const std::string& name) const;

  /// Settings for collecting: the defaults with `changes`, [LOG] with the keys in `kinds` ON.
  void Collect(const std::vector<std::string>& kinds, const QdxValues& changes = {});

  /// Puts a shell script in the export command's place that runs `commands` (the export's
  /// arguments are $1 to $8: the kind is $6), then the export command itself.
  void WrapExport(const std::string& commands);
  /// Adds a record of `kind` (logs of COMMONLOG2) created at `created` (YYYYMMDDhhmmss) with
  /// the message `text` to the product database.
  void AddRecord(int kind, const std::string& created, const std::string& text);

  /// Host path of a file in the CSV folder, and its contents ("" when missing).
  std::string CsvPath(const std::string& name) const;
  std::string Csv(const std::string& name) const { return ReadFile(CsvPath(name)); }
  /// What the export command writes for `kind` and the window, run directly.
  std::string Export(int kind, const std::string& start, const std::string& end);

  bool have_database_ = false;
};

}  // namespace hcon_test
