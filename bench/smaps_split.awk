# Splits one process's /proc/PID/smaps into kinds of memory and prints the PSS of each in kB,
# one "kind kB" a line. Used by bench/memory_breakdown; run on its own as
#   awk -f bench/smaps_split.awk /proc/PID/smaps
# The kinds, in the order a mapping is tested:
#   webkit-libs   WebKit's and JavaScriptCore's own libraries
#   mesa          Mesa's GL/EGL drivers and what they pull in (LLVM for the software renderer)
#   voices        speech synthesis data and libraries (espeak-ng, its voices)
#   icu           ICU's libraries and data (WebKit's text handling)
#   gtk-libs      GTK, GDK, GLib, cairo, pango and the other GNOME-side libraries
#   other-libs    every other shared library, the program's own included
#   fonts         font files and fontconfig's caches
#   jit           anonymous memory that is executable (JavaScriptCore's generated code)
#   heap          glibc's main heap ([heap])
#   stacks        thread stacks
#   shared-mem    shared memory (memfd, /dev/shm, SysV): buffers shared with another process
#   anonymous     every other anonymous mapping: malloc arenas, the JS heap, backing stores
#   other-files   every other file mapping (locale archive, icon and mime caches, the database)
function kind(path, perms) {
  if (path ~ /libwebkit2gtk|libjavascriptcoregtk|WebKitWebProcess|WebKitNetworkProcess/) return "webkit-libs"
  if (path ~ /\/dri\/|libgallium|libGL|libEGL|libgbm|libglapi|libLLVM|libdrm|mesa|libvulkan|libepoxy/) return "mesa"
  if (path ~ /espeak|speech|voices|libspiel|piper|flite/) return "voices"
  if (path ~ /libicu|icudt/) return "icu"
  if (path ~ /libgtk|libgdk|libglib|libgio|libgobject|libcairo|libpango|libharfbuzz|libatk|libatspi|libsoup|libgst|libgmodule|libpixman|libfribidi/) return "gtk-libs"
  if (path ~ /\.so(\.|$)/) return "other-libs"
  if (path ~ /\.(ttf|otf|ttc|pfb)$|fontconfig|\/fonts\//) return "fonts"
  if (path ~ /^\[heap\]/) return "heap"
  if (path ~ /^\[stack/) return "stacks"
  if (path ~ /memfd:|\/dev\/shm|SYSV|\/dev\/dri/) return "shared-mem"
  if (path == "" || path ~ /^\[anon/) return (perms ~ /x/ ? "jit" : "anonymous")
  if (path ~ /^\[/) return "other-files"
  return "other-files"
}
/^[0-9a-f]+-[0-9a-f]+ / {
  perms = $2
  path = ""
  for (i = 6; i <= NF; i++) path = path (i > 6 ? " " : "") $i
  current = kind(path, perms)
  next
}
/^Pss:/ { pss[current] += $2 }
END {
  n = split("webkit-libs mesa voices icu gtk-libs other-libs fonts jit heap stacks shared-mem anonymous other-files", order, " ")
  for (i = 1; i <= n; i++) printf "%s %d\n", order[i], pss[order[i]]
}
