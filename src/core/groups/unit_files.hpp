#pragma once
// Services' descriptions from their unit files (Description= under [Unit]) in the unit folders
// of systemd's system or user manager, read once and kept until a folder changes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/sysroot.hpp"

namespace qv::groups {

// The Description= of a unit file's [Unit] group; nothing when there is none or it is empty.
std::optional<std::string> parse_unit_description(std::string_view text);

// A description's specifiers for the unit `unit` filled in: %i and %I the instance
// ("getty@tty1.service": "tty1"), %n the unit's name, %N without its type, %p and %P the prefix
// before "@", %% a percent sign. Other specifiers are kept as written.
std::string fill_specifiers(std::string_view description, std::string_view unit);

// The system manager's unit folders, first wins.
std::vector<std::string> system_unit_dirs();
// A user manager's: the user's own ~/.config/systemd/user first.
std::vector<std::string> user_unit_dirs(const std::string& home);

// The description of `unit` from the first folder that has its file, else from its template's
// file ("getty@.service" for "getty@tty1.service"), with the specifiers filled in.
std::optional<std::string> unit_description(const SysRoot& root,
                                            const std::vector<std::string>& unit_dirs,
                                            std::string_view unit);

}  // namespace qv::groups
