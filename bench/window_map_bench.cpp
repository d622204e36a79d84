// From exec to the window mapped on the X display, for chemical and for
// another calculator, in rounds that take turns: each program is started,
// the first top-level window it maps is waited for (MapNotify on the root
// window, so no polling), and the program is ended again. Prints the times
// and their ratio in each round, min/median/max over the rounds.
//   window_map_bench [--rounds N] [--peer PROGRAM] [--chemical PROGRAM] [--also PROGRAM]...
// Each --also is one more program in the rounds (another build of chemical,
// to weigh a change against the build before it in one run), with its time
// as a multiple of the peer's.
// Needs $DISPLAY: an X server with no other client mapping windows, such as
// a fresh Xvfb without a window manager. Both programs run in a home and
// XDG folders of their own, once each before the rounds, so that every
// measured start finds its settings written and its files cached.
#include <QDir>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct XcbDeleter {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Waits for the next MapNotify of a window that is not override-redirect
// (no tooltip or menu) on `root`, or for `deadline`; false at the deadline.
bool WaitForMap(xcb_connection_t* x, Clock::time_point deadline) {
  const int fd = xcb_get_file_descriptor(x);
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                          !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
      std::free(event);
      if (mapped) return true;
    }
    if (xcb_connection_has_error(x)) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

// Milliseconds from the spawn of `program` to its first window mapped, or
// -1 when none came within 30 s; the program is ended either way.
double TimeToMap(xcb_connection_t* x, const std::string& program, const std::vector<std::string>& env) {
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  // Events of earlier runs are dropped.
  while (xcb_generic_event_t* event = xcb_poll_for_event(x)) std::free(event);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  const bool mapped = WaitForMap(x, start + std::chrono::seconds(30));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return mapped ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintRow(const char* what, const std::vector<double>& v, const char* unit) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const bool times = *unit != 0;
  std::printf(times ? "  %-34s %9.1f %9.1f %9.1f %s\n" : "  %-34s %9.2f %9.2f %9.2f %s\n", what, *lo, Median(v), *hi, unit);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string chemical = PELORIN_BINARY_DIR "/bin/chemical";
  std::string peer = "kcalc";
  std::vector<std::string> also;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--peer") == 0) peer = argv[i + 1];
    else if (std::strcmp(argv[i], "--chemical") == 0) chemical = argv[i + 1];
    else if (std::strcmp(argv[i], "--also") == 0) also.push_back(argv[i + 1]);
  }
  std::unique_ptr<xcb_connection_t, XcbDeleter> x(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(x.get())) {
    std::fprintf(stderr, "window_map_bench: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x.get(), root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x.get());

  QTemporaryDir home;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
    env.push_back(entry);
  }
  const std::string base = home.path().toStdString();
  for (const char* folder : {"config", "data", "cache", "runtime"}) QDir(home.path()).mkdir(QLatin1String(folder));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
  env.push_back("HOME=" + base);
  env.push_back("XDG_CONFIG_HOME=" + base + "/config");
  env.push_back("XDG_DATA_HOME=" + base + "/data");
  env.push_back("XDG_CACHE_HOME=" + base + "/cache");
  env.push_back("XDG_RUNTIME_DIR=" + base + "/runtime");

  std::vector<const std::string*> programs{&chemical, &peer};
  for (const std::string& other : also) programs.push_back(&other);
  for (const std::string* program : programs) {
    if (TimeToMap(x.get(), *program, env) < 0) {
      std::fprintf(stderr, "window_map_bench: %s mapped no window\n", program->c_str());
      return 1;
    }
  }
  std::vector<double> ours, theirs, ratio;
  std::vector<std::vector<double>> others(also.size()), othersToPeer(also.size());
  for (int round = 0; round < rounds; ++round) {
    ours.push_back(TimeToMap(x.get(), chemical, env));
    theirs.push_back(TimeToMap(x.get(), peer, env));
    for (std::size_t i = 0; i < also.size(); ++i) others[i].push_back(TimeToMap(x.get(), also[i], env));
    bool came = ours.back() >= 0 && theirs.back() >= 0;
    for (const auto& other : others) came = came && other.back() >= 0;
    if (!came) {
      std::fprintf(stderr, "window_map_bench: a window did not come in round %d\n", round + 1);
      return 1;
    }
    ratio.push_back(theirs.back() / ours.back());
    for (std::size_t i = 0; i < also.size(); ++i) othersToPeer[i].push_back(others[i].back() / theirs.back());
  }
  std::printf("From exec to the window mapped, %d rounds taking turns   min    median       max\n", rounds);
  PrintRow("chemical", ours, "ms");
  PrintRow(peer.c_str(), theirs, "ms");
  PrintRow((peer + " / chemical").c_str(), ratio, "");
  std::vector<double> toPeer;
  for (const double r : ratio) toPeer.push_back(1 / r);
  PrintRow(("chemical / " + peer).c_str(), toPeer, "");
  for (std::size_t i = 0; i < also.size(); ++i) {
    PrintRow(also[i].c_str(), others[i], "ms");
    PrintRow((also[i] + " / " + peer).c_str(), othersToPeer[i], "");
  }
  std::printf("  goal: %s takes at least 4 x as long at the median: %s\n", peer.c_str(),
              Median(ratio) >= 4 ? "met" : "missed");
  return 0;
}
