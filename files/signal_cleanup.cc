/*
 * Keeps a fixed table of files for a signal handler to remove: ordinary code fills and frees the
 * slots, and the handler's pass only reads them, with no allocation here.
 */
#include "files/signal_cleanup.h"

#include <csignal>
#include <cstring>
#include <iterator>

#include "process/signals.h"

namespace welkor {
namespace {

// A name is published before its slot is marked in use.
struct HandlerSlot {
  int dirFd;
  int heldFd;
  char name[320];
  volatile std::sig_atomic_t inUse;
};
HandlerSlot g_slots[8];

}  // namespace

int RememberForHandler(FileSystem& fs, int dirFd, const std::string& name, int heldFd) {
  // The terminating NUL must fit too, so 319 bytes is the longest name taken.
  if (!fs.OnHost() || name.size() >= sizeof g_slots[0].name) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(g_slots)); ++slot) {
    if (g_slots[slot].inUse) continue;
    g_slots[slot].dirFd = dirFd;
    g_slots[slot].heldFd = heldFd;
    std::memcpy(g_slots[slot].name, name.c_str(), name.size() + 1);
    // Set last: a signal during the copy skips this slot instead of using a half-written name.
    g_slots[slot].inUse = 1;
    return slot;
  }
  return -1;
}

void ForgetForHandler(int& slot) {
  if (slot >= 0) g_slots[slot].inUse = 0;
  // With -1 a repeated call does nothing, even if another file has taken the slot since.
  slot = -1;
}

void DiscardUnfinishedReports() {
  for (HandlerSlot& slot : g_slots) {
    if (slot.inUse) RemoveFileAtFromSignalHandler(slot.dirFd, slot.name, slot.heldFd);
  }
}

}  // namespace welkor
