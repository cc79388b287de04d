#pragma once
// Names for downloaded files: what a page suggests is made safe, and a taken name gives way
// to a numbered one instead of being overwritten.

#include <string>
#include <string_view>

namespace shell {

// The suggested name made safe to create in the download folder: no folder parts, no
// leading dot (nothing hidden, nothing that shadows a settings file), no control or
// direction-changing characters, valid UTF-8, at most 255 bytes. Never empty.
std::string safe_file_name(std::string_view suggested);

// The n-th alternative to a name, its extension kept: "report.pdf" gives "report (2).pdf"
// for 2, and the name itself for 0.
std::string numbered_name(const std::string& name, unsigned n);

// The name a download is written under until it is complete.
std::string partial_name(const std::string& name);

} // namespace shell
