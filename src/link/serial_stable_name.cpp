#include "link/serial_stable_name.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zmt {
namespace fs = std::filesystem;

std::string StableSerialPath(const std::string& path, const std::string& byIdFolder) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(byIdFolder, ec);
  if (ec) return path;
  if (fs::path(path).has_parent_path() &&
      fs::weakly_canonical(fs::path(path).parent_path(), ec) == folder && !ec) {
    return path;
  }
  const fs::path device = fs::canonical(path, ec);
  if (ec) return path;
  // A folder of links, one an adapter; a few names at most. Sorted, so the
  // same machine always gives the same name.
  std::vector<fs::path> links;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    links.push_back(it->path());
  }
  std::sort(links.begin(), links.end());
  for (const fs::path& link : links) {
    std::error_code resolveError;
    if (fs::canonical(link, resolveError) == device && !resolveError) {
      return (fs::path(byIdFolder) / link.filename()).string();
    }
  }
  return path;
}

}  // namespace zmt
