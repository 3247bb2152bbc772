#pragma once

#include <array>
#include <string>

namespace qdxbkup {

/// Values gathered from a record's columns for export field 8 (kinds 11, 14 and 22), each " "
/// until a column fills it. Kind 14: connection, terminal. Kind 22: MESSAGE3 to MESSAGE6, VAR2.
/// Kind 11: DRIVETYPE, FILEFLAG, FILESIZE, VOLUMENAME, USBDATA, USBDEVICENAME, USBSERIALNUMBER,
/// USBNAME, VAR1.
inline constexpr int kExtraValueCount = 9;
using ExtraValues = std::array<std::string, kExtraValueCount>;

/// The composition of export field 8 from `ExtraValues`, with its texts converted once.
class ExtraFieldFormatter {
 public:
  ExtraFieldFormatter();

  /// Completes `*field` (export field 8, holding what the columns last copied into it) for a
  /// record of `kind`; other kinds than 11, 14 and 22 leave it unchanged. Empty values are
  /// taken as " "; the result is cut to the field limit.
  void Complete(int kind, ExtraValues* values, std::string* field) const;

 private:
  std::string logon_;               // connection and terminal of a logon
  std::string volume_;              // the volume of a device change
  std::string share_;               // the server and share of a device change
  std::string device_;              // device name and serial number
  std::string carry_out_;           // volume and size of a file export
  std::string carry_out_usb_;       // ... with device name and serial number
  std::string carry_out_usb_name_;  // ... and the USB device name
};

}  // namespace qdxbkup
