// The other users' side of the runs in other_users_test.sh: the moves that
// another user makes while root's run works (Linux).
//
//   adversary exchange PATH1 PATH2 [TIMES]
//       exchanges the two entries (renameat2's RENAME_EXCHANGE), as fast as
//       it can, TIMES times or until it is ended
//   adversary hold-lock FILE
//       opens FILE (made when missing), takes its flock(2) lock, says "held"
//       and keeps it until it is ended
//   adversary watch-writes SENTINEL FILE...
//       says "ready" once it watches, then one line for each time one of the
//       FILEs was opened for writing and closed, or written; ends when
//       SENTINEL was opened for writing and closed
//
// Exit 1 with a line on standard error when a step fails, 2 on bad
// arguments. Each ends with the shell that started it, however that ends:
// an exchange left running as a test's user would keep the user from being
// removed.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

int Failed(const std::string& what) {
  std::fprintf(stderr, "adversary: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

int Exchange(const char* first, const char* second, long times) {
  for (long done = 0; times == 0 || done < times; ++done) {
    if (renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) != 0) {
      return Failed(std::string("exchanging ") + first + " and " + second);
    }
  }
  return 0;
}

int HoldLock(const char* file) {
  const int fd = open(file, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return Failed(std::string("opening ") + file);
  if (flock(fd, LOCK_EX) != 0) return Failed(std::string("locking ") + file);
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) pause();
}

int WatchWrites(int count, char** files) {
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0) return Failed("inotify_init1");
  const int sentinel = inotify_add_watch(fd, files[0], IN_CLOSE_WRITE);
  if (sentinel < 0) return Failed(std::string("watching ") + files[0]);
  std::map<int, std::string> watched;
  for (int i = 1; i < count; ++i) {
    const int watch = inotify_add_watch(fd, files[i], IN_CLOSE_WRITE | IN_MODIFY);
    if (watch < 0) return Failed(std::string("watching ") + files[i]);
    watched[watch] = files[i];
  }
  std::printf("ready\n");
  std::fflush(stdout);
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failed("reading inotify events");
    }
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->wd == sentinel) return 0;
      const auto file = watched.find(event->wd);
      if (file == watched.end()) continue;
      if (event->mask & IN_MODIFY) std::printf("%s was written\n", file->second.c_str());
      if (event->mask & IN_CLOSE_WRITE) std::printf("%s was opened for writing\n", file->second.c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return Failed("prctl(PR_SET_PDEATHSIG)");
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "exchange" && (argc == 4 || argc == 5)) {
    return Exchange(argv[2], argv[3], argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0);
  }
  if (command == "hold-lock" && argc == 3) return HoldLock(argv[2]);
  if (command == "watch-writes" && argc >= 4) return WatchWrites(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: adversary exchange PATH1 PATH2 [TIMES] | hold-lock FILE | "
               "watch-writes SENTINEL FILE...\n");
  return 2;
}
