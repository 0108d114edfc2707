// The real collectors the remote output tests run against: a journald
// serving a journal namespace of its own, and rsyslogd in the foreground with
// its own configuration. Each is started by the test, on loopback or a
// private socket, and stopped by its own pid.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qxtest {

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls until done() or timeout; whether done() came true.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// One child process, its output in a file; stopped by its pid.
class Daemon {
 public:
  Daemon() = default;
  ~Daemon() { kill(); }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  bool start(const std::vector<std::string>& argv, const std::filesystem::path& output) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int result = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) pid_ = -1;
    return pid_ > 0;
  }
  bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
  pid_t pid() const { return pid_; }

  // SIGTERM, then SIGKILL after two seconds.
  void stop() { end(SIGTERM); }
  void kill() { end(SIGKILL); }

 private:
  void end(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    const bool ended = waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(2));
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

// A name no other test run uses at the same time.
inline std::string uniqueName(const std::string& stem) {
  static int counter = 0;
  return stem + std::to_string(::getpid()) + "x" + std::to_string(++counter);
}

// rsyslogd -n -f FILE -i PIDFILE in folder, with the configuration text;
// "@DIR@" in it names the folder.
class Rsyslog {
 public:
  Rsyslog(std::filesystem::path folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {
    std::filesystem::create_directories(folder_ / (name_ + ".work"));
  }

  bool start(std::string configuration) {
    for (std::size_t at; (at = configuration.find("@DIR@")) != std::string::npos;)
      configuration.replace(at, 5, folder_.string());
    for (std::size_t at; (at = configuration.find("@WORK@")) != std::string::npos;)
      configuration.replace(at, 6, (folder_ / (name_ + ".work")).string());
    const auto file = folder_ / (name_ + ".conf");
    std::ofstream(file) << configuration;
    std::filesystem::remove(folder_ / (name_ + ".pid"));
    return daemon_.start({"/usr/sbin/rsyslogd", "-n", "-f", file.string(), "-i", (folder_ / (name_ + ".pid")).string()},
                         folder_ / (name_ + ".out"));
  }
  // The port an input with listenPortFileName="@DIR@/NAME.port" took.
  int port(const std::string& input) const {
    int found = 0;
    waitUntil(
        [&] {
          const std::string text = readAll(folder_ / (input + ".port"));
          found = text.empty() ? 0 : std::stoi(text);
          return found != 0;
        },
        std::chrono::seconds(10));
    return found;
  }
  void stop() { daemon_.stop(); }
  void kill() { daemon_.kill(); }
  std::string output() const { return readAll(folder_ / (name_ + ".out")); }

 private:
  std::filesystem::path folder_;
  std::string name_;
  Daemon daemon_;
};

// systemd-journald serving the journal namespace name alone; its files and
// socket folder are removed at the end.
class JournalNamespace {
 public:
  explicit JournalNamespace(std::string name) : name_(std::move(name)) {}
  ~JournalNamespace() {
    daemon_.stop();
    std::error_code ignored;
    std::filesystem::remove_all("/run/systemd/journal." + name_, ignored);
    const std::string machine = machineId();
    if (!machine.empty()) {
      std::filesystem::remove_all("/var/log/journal/" + machine + "." + name_, ignored);
      std::filesystem::remove_all("/run/log/journal/" + machine + "." + name_, ignored);
    }
  }

  const std::string& name() const { return name_; }
  std::string socketPath() const { return "/run/systemd/journal." + name_ + "/socket"; }

  bool start(const std::filesystem::path& output) {
    if (!daemon_.start({"/lib/systemd/systemd-journald", name_}, output)) return false;
    return waitUntil([&] { return std::filesystem::exists(socketPath()); }, std::chrono::seconds(10));
  }
  void stop() { daemon_.stop(); }

  // Every entry as journalctl -o json --all prints it, one line each.
  std::vector<std::string> entries() const {
    std::vector<std::string> lines;
    const std::string command = "journalctl --namespace=" + name_ + " -o json --all --no-pager 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    std::string line;
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      line += buffer;
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
      }
    }
    ::pclose(pipe);
    return lines;
  }

 private:
  static std::string machineId() {
    std::string id = readAll("/etc/machine-id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }

  std::string name_;
  Daemon daemon_;
};

// The string value of "key" in a one-line JSON object (journalctl's), its
// escapes undone; empty when absent or not a string.
inline std::string jsonString(const std::string& line, const std::string& key) {
  const std::string quoted = "\"" + key + "\":\"";
  const std::size_t at = line.find(quoted);
  if (at == std::string::npos) return {};
  std::string value;
  for (std::size_t i = at + quoted.size(); i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') return value;
    if (c != '\\' || i + 1 == line.size()) {
      value.push_back(c);
      continue;
    }
    const char e = line[++i];
    switch (e) {
      case 'n':
        value.push_back('\n');
        break;
      case 't':
        value.push_back('\t');
        break;
      case 'u': {
        const unsigned code = static_cast<unsigned>(std::stoul(line.substr(i + 1, 4), nullptr, 16));
        i += 4;
        if (code < 0x80) {
          value.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
          value.push_back(static_cast<char>(0xC0 | (code >> 6)));
          value.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
          value.push_back(static_cast<char>(0xE0 | (code >> 12)));
          value.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
          value.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        break;
      }
      default:
        value.push_back(e);
    }
  }
  return {};
}

}  // namespace qxtest
