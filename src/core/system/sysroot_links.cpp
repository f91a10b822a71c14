/*
 * Resolves a path inside a SysRoot one component at a time, using a stack of pending components
 * and a list of resolved ones. When a component is a link, its target's components are pushed in
 * its place.
 */
#include "system/sysroot_links.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qv {

namespace {

// Pushes the components of `path` so that the first one is popped first.
void push_components(std::vector<std::string>& todo, std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Empty components, from doubled or trailing slashes, are dropped.
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  // Components are pushed in reverse, so the first one is on top of the stack.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(std::move(*it));
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string resolve_in_root(const SysRoot& root, std::string_view absolute) {
  std::vector<std::string> todo;
  std::vector<std::string> done;
  push_components(todo, absolute);
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.back());
    todo.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      // A ".." at the root stays at the root.
      if (!done.empty()) done.pop_back();
      continue;
    }
    done.push_back(part);
    if (links >= 40) continue;
    std::string real = root.path(join(done)).string();
    struct stat st {};
    // Components that do not exist, and components that are not links, are kept as written.
    if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    // readlink does not add a terminating null, so its count n sets the target's length.
    ssize_t n = ::readlink(real.c_str(), target.data(), target.size());
    if (n < 0) continue;
    target.resize(static_cast<size_t>(n));
    ++links;
    // The link gives way to its target. A relative target resolves against the link's parent, and
    // an absolute one against the root. For example, with [sys,class,block,sda1] and target
    // "../../devices/x", the result is [sys,devices,x].
    done.pop_back();
    if (!target.empty() && target.front() == '/') done.clear();
    push_components(todo, target);
  }
  return join(done);
}

}  // namespace qv
