// m3print against hostile outputs, devices, roots and interruptions, run as a program:
// each case checks the exit status, the message (what is named and why), that nothing
// in the test's folder changed but the intended output, and that the temporary folder
// is left empty.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "picture_write.h"
#include "program_run.h"
#include "tool_run.h"
#include "stream_parser.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kDriverFolder = fs::path("C") / "WINDOWS" / "system32" / "spool" / "drivers" / "w32x86" / "3";

bool is_root() { return ::geteuid() == 0; }

// Everything under a folder, links and nodes not followed: type, and contents, link
// target or device number.
std::map<std::string, std::string> snapshot(const fs::path& dir, const std::set<std::string>& skip) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().lexically_relative(dir).string();
        if (skip.count(*it->path().lexically_relative(dir).begin()) != 0) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::string what;
        if (S_ISREG(st.st_mode)) what = "file:" + m3test::read_text(it->path());
        else if (S_ISLNK(st.st_mode)) what = "link:" + fs::read_symlink(it->path()).string();
        else if (S_ISCHR(st.st_mode)) what = "char:" + std::to_string(st.st_rdev);
        else if (S_ISFIFO(st.st_mode)) what = "fifo";
        else if (S_ISDIR(st.st_mode)) what = "dir";
        else what = "other";
        entries[name] = what;
    }
    return entries;
}

picture::RgbImage small_picture(std::uint8_t shade) {
    picture::RgbImage image{40, 30, std::vector<std::uint8_t>(40 * 30 * 3)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(shade + i % 7);
    return image;
}

bool sound_stream(const std::string& bytes) {
    return bytes.find("PAGE END") != std::string::npos &&
           m3::stream::parse_stream({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).ok();
}

// One folder per test: the scene (photo, victim, nodes), the temporary folder handed to
// m3print as TMPDIR, and the captured output kept apart from both.
class Scene {
public:
    explicit Scene(const std::string& name)
        : base_(fs::temp_directory_path() / ("m3print-safety-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(base_);
        fs::create_directories(dir());
        fs::create_directories(tmp());
        fs::create_directories(base_ / "logs");
        EXPECT_TRUE(picture::write_png(dir() / "photo.png", small_picture(40)).ok());
        write("victim", "precious bytes");
    }
    ~Scene() {
        release_reader();
        fs::remove_all(base_);
    }

    fs::path dir() const { return base_ / "scene"; }
    fs::path tmp() const { return base_ / "tmp"; }
    fs::path path(const std::string& name) const { return dir() / name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const { return m3test::read_text(path(name)); }
    m3test::ProgramRun program() const { return {M3PRINT_PROGRAM, dir(), tmp(), base_ / "logs"}; }

    // A copy of the build's root image to spoil.
    fs::path copy_root() const {
        const fs::path root = path("root");
        fs::copy(M3PRINT_ROOT, root, fs::copy_options::recursive);
        return root;
    }

    // A reader on a pipe: one that reads everything, one that reads `limit` bytes and
    // goes, or one that holds the pipe open and never reads (with no writer of its own).
    enum class Reader { All, Some, Never };
    void start_reader(const std::string& name, Reader kind, std::size_t limit = 0) {
        reader_path_ = path(name);
        if (kind == Reader::Never) {
            held_fd_ = ::open(reader_path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            return;
        }
        // Opened here, with a write end of the test's own, so the reader never waits in
        // open and sees the end only once the test lets go of it.
        const int fd = ::open(reader_path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        held_fd_ = ::open(reader_path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        reader_ = std::thread([this, fd, kind, limit] {
            char buffer[4096];
            for (;;) {
                const std::size_t want = kind == Reader::Some ? std::min(sizeof buffer, limit - received_.size())
                                                              : sizeof buffer;
                if (want == 0) break;
                const ssize_t n = ::read(fd, buffer, want);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                received_.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
    }
    // What the reader took, once the job is over.
    const std::string& release_reader() {
        if (held_fd_ >= 0) ::close(held_fd_);
        held_fd_ = -1;
        if (reader_.joinable()) reader_.join();
        return received_;
    }

private:
    fs::path base_;
    fs::path reader_path_;
    std::thread reader_;
    std::string received_;
    int held_fd_ = -1;
};

// ---- the table ---------------------------------------------------------------------

struct Hostile {
    const char* name;
    bool needs_root;
    // Builds the scene; the command line (without --root unless the case brings one).
    std::function<std::vector<std::string>(Scene&)> setup;
    int status;
    std::vector<std::string> message;  // all must be in stderr
    std::set<std::string> may_change;  // the intended output, by name in the scene
    std::function<void(Scene&)> check = [](Scene&) {};
    bool unprivileged = false;  // run as an ordinary user, so that permissions hold
};

std::vector<std::string> test_page(std::vector<std::string> more) {
    std::vector<std::string> args{"--test-page"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

void make_node(Scene& s, const std::string& name, unsigned major_number, unsigned minor_number) {
    ASSERT_EQ(::mknod(s.path(name).c_str(), S_IFCHR | 0666, ::makedev(major_number, minor_number)), 0);
}

void expect_char_device(Scene& s, const std::string& name, unsigned major_number, unsigned minor_number) {
    struct stat st {};
    ASSERT_EQ(::lstat(s.path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name << " is no longer a device";
    EXPECT_EQ(st.st_rdev, ::makedev(major_number, minor_number));
}

void expect_fifo(Scene& s, const std::string& name) {
    struct stat st {};
    ASSERT_EQ(::lstat(s.path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name << " is no longer a pipe";
}

std::vector<std::string> spoil_root(Scene& s, const std::function<void(const fs::path& drivers)>& spoil) {
    const fs::path root = s.copy_root();
    spoil(root / kDriverFolder);
    return test_page({"--root", root.string(), "--output", "out.prn"});
}

const Hostile kHostile[] = {
    {"OutputOntoACharacterDevice", true,
     [](Scene& s) {
         make_node(s, "null", 1, 3);
         return test_page({"--output", "null"});
     },
     0, {"null"}, {}, [](Scene& s) { expect_char_device(s, "null", 1, 3); }},
    {"OutputOntoAFullDevice", true,
     [](Scene& s) {
         make_node(s, "full", 1, 7);
         return test_page({"--output", "full"});
     },
     1, {"full", "the disk is full"}, {}, [](Scene& s) { expect_char_device(s, "full", 1, 7); }},
    {"OutputOntoAPipeWithAReader", false,
     [](Scene& s) {
         ::mkfifo(s.path("pipe").c_str(), 0600);
         s.start_reader("pipe", Scene::Reader::All);
         return test_page({"--output", "pipe"});
     },
     0, {}, {},
     [](Scene& s) {
         EXPECT_TRUE(sound_stream(s.release_reader()));
         expect_fifo(s, "pipe");
     }},
    {"OutputOntoAPipeWithoutAReader", false,
     [](Scene& s) {
         ::mkfifo(s.path("pipe").c_str(), 0600);
         return test_page({"--output", "pipe"});
     },
     1, {"pipe", "nothing reads from it"}, {}, [](Scene& s) { expect_fifo(s, "pipe"); }},
    {"PartialNameLinkedToAVictim", false,
     [](Scene& s) {
         fs::create_symlink("victim", s.path("out.prn.partial"));
         return test_page({"--output", "out.prn"});
     },
     0, {"out.prn"}, {"out.prn"}, [](Scene& s) { EXPECT_TRUE(sound_stream(s.read("out.prn"))); }},
    {"OutputIsTheInputPhoto", false, [](Scene&) { return std::vector<std::string>{"photo.png", "--output", "photo.png"}; },
     1, {"photo.png", "one of the job's inputs"}, {}},
    {"OutputIsAHardLinkOfThePhoto", false,
     [](Scene& s) {
         fs::create_hard_link(s.path("photo.png"), s.path("same.prn"));
         return std::vector<std::string>{"photo.png", "--output", "same.prn"};
     },
     1, {"same.prn", "photo.png", "one of the job's inputs"}, {}},
    {"OutputIsALinkToThePhoto", false,
     [](Scene& s) {
         fs::create_symlink("photo.png", s.path("link.prn"));
         return std::vector<std::string>{"photo.png", "--output", "link.prn"};
     },
     1, {"link.prn", "one of the job's inputs"}, {}},
    {"OutputIsALinkToNothing", false,
     [](Scene& s) {
         fs::create_symlink("gone/job.prn", s.path("dangling.prn"));
         return test_page({"--output", "dangling.prn"});
     },
     1, {"dangling.prn", "a link to nothing"}, {}},
    {"DeviceIsTheInputPhoto", false,
     [](Scene&) { return std::vector<std::string>{"photo.png", "--device", "photo.png"}; }, 1,
     {"photo.png", "one of the job's inputs"}, {}},
    {"OutputFolderMissing", false, [](Scene&) { return test_page({"--output", "nowhere/out.prn"}); }, 1,
     {"nowhere", "no folder"}, {}, [](Scene& s) { EXPECT_FALSE(fs::exists(s.path("nowhere"))); }},
    {"OutputFolderNotWritable", false,
     [](Scene& s) {
         fs::create_directories(s.path("locked"));
         fs::permissions(s.path("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
         return test_page({"--output", "locked/out.prn"});
     },
     1, {"locked/out.prn", "permission denied"}, {}, [](Scene&) {}, true},
    {"OutputIsAFolder", false,
     [](Scene& s) {
         fs::create_directories(s.path("folder"));
         return test_page({"--output", "folder"});
     },
     1, {"folder", "it is a folder"}, {}},
    {"PreviewFolderMissing", false,
     [](Scene&) { return test_page({"--output", "out.prn", "--preview-prefix", "nowhere/page"}); }, 1,
     {"nowhere", "no folder"}, {}, [](Scene& s) { EXPECT_FALSE(fs::exists(s.path("out.prn"))); }},
    {"DeviceMissing", false, [](Scene&) { return test_page({"--device", "lp9"}); }, 1, {"lp9", "no such device"}, {}},
    {"DeviceIsARegularFile", false, [](Scene&) { return test_page({"--device", "victim"}); }, 1,
     {"victim", "not a character device or pipe"}, {}},
    {"DevicePermissionDenied", false,
     [](Scene& s) {
         ::mkfifo(s.path("lp0").c_str(), 0600);
         fs::permissions(s.path("lp0"), fs::perms::owner_read);
         s.start_reader("lp0", Scene::Reader::All);
         return test_page({"--device", "lp0"});
     },
     1, {"lp0", "permission denied"}, {},
     [](Scene& s) {
         EXPECT_EQ(s.release_reader(), "");
         expect_fifo(s, "lp0");
     },
     true},
    {"DeviceWithoutAReader", false,
     [](Scene& s) {
         ::mkfifo(s.path("lp0").c_str(), 0600);
         return test_page({"--device", "lp0"});
     },
     1, {"lp0", "nothing reads from it"}, {}, [](Scene& s) { expect_fifo(s, "lp0"); }},
    {"DeviceReaderNeverReads", false,
     [](Scene& s) {
         ::mkfifo(s.path("lp0").c_str(), 0600);
         s.start_reader("lp0", Scene::Reader::Never);
         return test_page({"--device", "lp0", "--write-timeout", "1"});
     },
     1, {"lp0", "took no bytes within its time-out"}, {}, [](Scene& s) { expect_fifo(s, "lp0"); }},
    {"DeviceReaderGoesAway", false,
     [](Scene& s) {
         ::mkfifo(s.path("lp0").c_str(), 0600);
         s.start_reader("lp0", Scene::Reader::Some, 1000);
         return test_page({"--device", "lp0"});
     },
     1, {"lp0", "reader went away"}, {},
     [](Scene& s) {
         EXPECT_EQ(s.release_reader().size(), 1000u);
         expect_fifo(s, "lp0");
     }},
    {"RootModelFileLinksOutside", false,
     [](Scene& s) {
         return spoil_root(s, [&](const fs::path& drivers) {
             fs::copy_file(drivers / "M3KVSPEC.ini", s.path("outside.ini"));
             fs::remove(drivers / "M3KVSPEC.ini");
             fs::create_symlink(s.path("outside.ini"), drivers / "M3KVSPEC.ini");
         });
     },
     1, {"M3KVSPEC.ini", "leads out of the root"}, {}},
    {"RootDriverFolderLinksOutside", false,
     [](Scene& s) {
         return spoil_root(s, [&](const fs::path& drivers) {
             fs::rename(drivers, s.path("outside-drivers"));
             fs::create_symlink(s.path("outside-drivers"), drivers);
         });
     },
     1, {"driver directory", "leads out of the root"}, {}},
    {"ModelFileWithANulByte", false,
     [](Scene& s) {
         return spoil_root(s, [](const fs::path& drivers) {
             std::string text = m3test::read_text(drivers / "M3KVSPEC.ini");
             std::size_t at = 0;
             for (int line = 1; line < 3; ++line) at = text.find('\n', at) + 1;
             text.insert(at + 2, 1, '\0');
             std::ofstream(drivers / "M3KVSPEC.ini", std::ios::binary) << text;
         });
     },
     1, {"M3KVSPEC.ini", "line 3", "NUL"}, {}},
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class Hostile_ : public ::testing::TestWithParam<Hostile> {};

// Whether a user without rights of its own reaches `path`: every folder on the way and
// the file itself open to others.
bool others_reach(const fs::path& path) {
    std::error_code ec;
    for (fs::path p = fs::absolute(path, ec); !p.empty(); p = p.parent_path()) {
        const auto perms = fs::status(p, ec).permissions();
        if (ec || (perms & fs::perms::others_exec) == fs::perms::none) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

TEST_P(Hostile_, IsRefusedOrHandledAndTouchesNothingElse) {
    const Hostile& c = GetParam();
    if (c.needs_root && !is_root()) GTEST_SKIP() << "needs root to make device nodes";
    Scene scene(c.name);
    std::vector<std::string> args = c.setup(scene);
    if (std::find(args.begin(), args.end(), "--root") == args.end()) {
        args.insert(args.begin(), {"--root", M3PRINT_ROOT});
    }
    const auto before = snapshot(scene.dir(), c.may_change);
    auto program = scene.program();
    if (c.unprivileged && is_root()) {
        if (!others_reach(M3PRINT_PROGRAM) || !others_reach(M3PRINT_ROOT) || !others_reach(scene.dir())) {
            GTEST_SKIP() << "runs m3print as nobody, who cannot reach the build or the test folder here";
        }
        program.run_as(65534, 65534);
        fs::permissions(scene.tmp(), fs::perms::all);
    }
    const m3test::ProgramResult r = program.run(args);
    EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    const std::string said = r.err + r.out;
    for (const std::string& part : c.message) EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    if (c.status != 0) {
        EXPECT_FALSE(r.err.empty());
    }
    c.check(scene);
    EXPECT_EQ(snapshot(scene.dir(), c.may_change), before);
    EXPECT_TRUE(fs::is_empty(scene.tmp())) << "left in the temporary folder";
}

INSTANTIATE_TEST_SUITE_P(Cases, Hostile_, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- cases around whole runs -------------------------------------------------------

// The temporary folder fills up while the driver is copied in.
TEST(M3PrintSafety, AFullTemporaryFolderSaysTheDiskIsFull) {
    if (!is_root()) GTEST_SKIP() << "needs root to mount a small file system";
    Scene scene("FullTemp");
    if (::mount("tmpfs", scene.tmp().c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    const m3test::ProgramResult r =
        scene.program().run({"--root", M3PRINT_ROOT, "--test-page", "--output", "out.prn"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(scene.tmp().string()), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(scene.tmp()));
    EXPECT_FALSE(fs::exists(scene.path("out.prn")));
    ::umount(scene.tmp().c_str());
}

// The output's disk fills up while the stream is written: the job fails naming the file,
// and neither a partial file nor a half stream stays.
TEST(M3PrintSafety, AFullOutputDiskFailsTheJobAndLeavesNothing) {
    if (!is_root()) GTEST_SKIP() << "needs root to mount a small file system";
    Scene scene("FullOutput");
    const fs::path small = scene.path("small");
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    const m3test::ProgramResult r =
        scene.program().run({"--root", M3PRINT_ROOT, "--test-page", "--output", "small/out.prn"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("small/out.prn"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(small));
    EXPECT_TRUE(fs::is_empty(scene.tmp()));
    ::umount(small.c_str());
}

// "-" puts the stream on standard output (here a file the caller made), the summary on
// standard error; previews need a file of their own.
TEST(M3PrintSafety, TheStreamOnStandardOutput) {
    Scene scene("Stdout");
    auto program = scene.program();
    const auto r = program.run({"--root", M3PRINT_ROOT, "--test-page", "--output", "-"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(sound_stream(r.out));
    EXPECT_NE(r.err.find("to standard output"), std::string::npos) << r.err;
    const auto with_preview =
        program.run({"--root", M3PRINT_ROOT, "--test-page", "--output", "-", "--preview-prefix", "page"});
    EXPECT_EQ(with_preview.exit_status, 2) << with_preview.err;
    EXPECT_NE(with_preview.err.find("standard output"), std::string::npos) << with_preview.err;
    EXPECT_TRUE(fs::is_empty(scene.tmp()));
}

// Waits until `ready` holds or a few seconds passed.
bool wait_for(const std::function<bool()>& ready) {
    for (int i = 0; i < 5000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

bool has_entry_starting(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    }
    return false;
}

class Interrupted : public ::testing::TestWithParam<int> {
protected:
    // Runs m3print with `args` against a device that never reads, stops it with the
    // test's signal once it is blocked there, and checks that it ended of that signal
    // and left nothing in the temporary folder. `photo_on_stdin` feeds the scene's photo
    // to standard input.
    void interrupt_at_the_device(const std::string& scene_name, std::vector<std::string> args, bool photo_on_stdin) {
        const int signal_number = GetParam();
        Scene scene(scene_name + std::to_string(signal_number));
        ASSERT_EQ(::mkfifo(scene.path("lp0").c_str(), 0600), 0);
        scene.start_reader("lp0", Scene::Reader::Never);
        auto program = scene.program();
        if (photo_on_stdin) program.stdin_from(scene.path("photo.png"));
        args.insert(args.begin(), {"--root", M3PRINT_ROOT, "--device", "lp0"});
        const auto started = program.start(args);
        EXPECT_TRUE(wait_for([&] { return has_entry_starting(scene.tmp(), "m3print-"); }));
        std::this_thread::sleep_for(300ms);  // into the job, blocked at the device
        ::kill(started.pid, signal_number);
        const m3test::ProgramResult r = program.wait(started);
        EXPECT_EQ(r.signal, signal_number) << r.err;
        EXPECT_TRUE(fs::is_empty(scene.tmp()));
    }
};

// Stopped while the device holds the job: the working root goes with the process, which
// still ends of the signal.
TEST_P(Interrupted, WhileTheDeviceHoldsTheJobLeavesNothing) {
    interrupt_at_the_device("Interrupted", {"--test-page"}, false);
}

// A photo read from standard input waits in a temporary file of its own: it goes too.
TEST_P(Interrupted, WithAPhotoFromStandardInputLeavesNothing) {
    interrupt_at_the_device("InterruptedStdin", {"-"}, true);
}

// Stopped while the stream goes into the output file: no partial file stays.
TEST_P(Interrupted, WhileTheOutputIsWrittenLeavesNoPartialFile) {
    const int signal_number = GetParam();
    Scene scene("InterruptedFile" + std::to_string(signal_number));
    std::vector<std::string> args{"--root", M3PRINT_ROOT, "--output", "out.prn"};
    for (int i = 0; i < 40; ++i) args.push_back("photo.png");  // long enough to catch it at work
    auto program = scene.program();
    const auto started = program.start(args);
    EXPECT_TRUE(wait_for([&] { return has_entry_starting(scene.dir(), ".out.prn.partial-"); }));
    ::kill(started.pid, signal_number);
    const m3test::ProgramResult r = program.wait(started);
    EXPECT_EQ(r.signal, signal_number) << r.err;
    EXPECT_FALSE(has_entry_starting(scene.dir(), ".out.prn.partial-"));
    EXPECT_FALSE(fs::exists(scene.path("out.prn")));
    EXPECT_TRUE(fs::is_empty(scene.tmp()));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A process killed outright cannot clean up: the next run removes its root, but not the
// root of a process that still runs.
TEST(M3PrintSafety, ALaterRunRemovesTheRootOfAKilledRun) {
    Scene scene("Killed");
    ASSERT_EQ(::mkfifo(scene.path("lp0").c_str(), 0600), 0);
    scene.start_reader("lp0", Scene::Reader::Never);
    auto program = scene.program();
    const auto killed = program.start({"--root", M3PRINT_ROOT, "--test-page", "--device", "lp0"});
    EXPECT_TRUE(wait_for([&] { return has_entry_starting(scene.tmp(), "m3print-"); }));
    std::this_thread::sleep_for(300ms);
    ::kill(killed.pid, SIGKILL);
    EXPECT_EQ(program.wait(killed).signal, SIGKILL);
    ASSERT_FALSE(fs::is_empty(scene.tmp()));

    // Left alone: a root whose owner runs (this test), one without a mark (being made),
    // one with a mark that is not one, and a link, even to a folder that looks abandoned.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    std::string own_start;
    {
        std::ifstream stat_file("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(stat_file)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        for (int i = 3; i <= 22; ++i) fields >> own_start;
    }
    auto mark = [](const fs::path& folder, const std::string& owner) {
        fs::create_directories(folder);
        if (!owner.empty()) std::ofstream(folder / ".m3print-owner") << owner;
    };
    mark(scene.tmp() / "m3print-aliv01", std::to_string(::getpid()) + " " + own_start + "\n");
    mark(scene.tmp() / "m3print-unmk01", "");
    mark(scene.tmp() / "m3print-garb01", "not a pid\n");
    mark(scene.path("elsewhere"), std::to_string(gone) + " 1\n");
    fs::create_symlink(scene.path("elsewhere"), scene.tmp() / "m3print-link01");
    mark(scene.tmp() / "m3print-dead01", std::to_string(gone) + " 1\n");
    mark(scene.tmp() / "m3print-test-dead", std::to_string(gone) + " 1\n");  // not a name mkdtemp gives

    const m3test::ProgramResult r =
        program.run({"--root", M3PRINT_ROOT, "--test-page", "--output", "out.prn"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(scene.tmp())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"m3print-aliv01", "m3print-unmk01", "m3print-garb01", "m3print-link01",
                                     "m3print-test-dead"}));
    EXPECT_TRUE(fs::exists(scene.path("elsewhere") / ".m3print-owner"));
}

// Jobs writing the same output at once: each reports its own bytes truly, and the file is
// one job's stream whole.
TEST(M3PrintSafety, ConcurrentJobsToOneOutputEachDeliverWhole) {
    Scene scene("Concurrent");
    ASSERT_TRUE(picture::write_png(scene.path("dark.png"), small_picture(10)).ok());
    auto program = scene.program();
    // Each photo's stream on its own, to tell which one the shared file holds.
    std::map<std::string, std::string> alone;
    for (const std::string photo : {"photo.png", "dark.png"}) {
        const auto r = program.run({"--root", M3PRINT_ROOT, photo, "--output", photo + ".prn"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        alone[photo] = scene.read(photo + ".prn");
    }
    ASSERT_NE(alone["photo.png"], alone["dark.png"]);
    for (int round = 0; round < 5; ++round) {
        std::vector<m3test::ProgramRun::Started> jobs;
        for (const std::string photo : {"photo.png", "dark.png", "photo.png", "dark.png"}) {
            jobs.push_back(program.start({"--root", M3PRINT_ROOT, photo, "--output", "shared.prn"}));
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const auto r = program.wait(jobs[i]);
            EXPECT_EQ(r.exit_status, 0) << r.err;
            const std::string& own = alone[i % 2 == 0 ? "photo.png" : "dark.png"];
            EXPECT_NE(r.out.find(std::to_string(own.size()) + " bytes"), std::string::npos) << r.out;
        }
        const std::string shared = scene.read("shared.prn");
        EXPECT_TRUE(shared == alone["photo.png"] || shared == alone["dark.png"]) << "round " << round;
        EXPECT_FALSE(has_entry_starting(scene.dir(), ".shared.prn.partial-"));
    }
    EXPECT_TRUE(fs::is_empty(scene.tmp()));
}

}  // namespace
