// The window-placement file on disk: read, written atomically, cleared of interrupted writes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop/placement_file.hpp"

namespace pravela::shell::gtk {
namespace {

namespace fs = std::filesystem;

// Runs the placement functions on real files, each test in a scratch folder that the fixture makes
// and deletes. The tests write entries and read them back, give the reader things it must not
// accept, kill a writing process at random moments, and tell leftovers from their neighbours. A
// failed read shows as an empty map and not as an error, so emptiness is what the refusal checks
// look for. The sample entry is the common base; a test that needs a second value copies it and
// changes fields.
const PlacementEntry kEntry{1280, 800, -10, 20, 30, 40, false, true, true, false};

class PlacementFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/placement-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PlacementFileOnDisk, WritesThroughARenameAndReadsBack) {
  // Neither folder level exists yet, so the first write must create both before it can succeed.
  const std::string path = (root_ / "config" / "app.id" / ".window-state.json").string();
  EXPECT_TRUE(read_placement_file(path).empty());  // missing

  ASSERT_TRUE(write_placement_file(path, {{"main", kEntry}}));
  EXPECT_EQ(read_placement_file(path), (PlacementMap{{"main", kEntry}}));
  PlacementEntry changed = kEntry;
  changed.maximized = true;
  ASSERT_TRUE(write_placement_file(path, {{"main", changed}}));
  EXPECT_EQ(read_placement_file(path), (PlacementMap{{"main", changed}}));
  // Only the file itself is left in the folder: no temporary files.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(fs::path(path).parent_path())) {
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(PlacementFileOnDisk, UnusableFilesGiveNoEntriesAndUnwritablePlacesAnError) {
  const fs::path torn = root_ / "torn.json";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(torn) << "{\"main\": {\"width\": 1280,";
  EXPECT_TRUE(read_placement_file(torn.string()).empty());

  const fs::path folder = root_ / "a-folder.json";
  fs::create_directory(folder);
  EXPECT_TRUE(read_placement_file(folder.string()).empty());

  // The 2 MiB of trailing spaces are legal JSON, so an empty result here comes from the length and
  // not from a parse error.
  const fs::path huge = root_ / "huge.json";
  // Valid, but far larger than any placement file.
  std::ofstream(huge) << serialize_placement({{"main", kEntry}}) << std::string(2 << 20, ' ');
  EXPECT_TRUE(read_placement_file(huge.string()).empty());

  // A huge sparse file is refused by its size, not read whole.
  const fs::path sparse = root_ / "sparse.json";
  std::ofstream(sparse) << serialize_placement({{"main", kEntry}});
  // Growing the file leaves a hole, so 8 GiB takes almost no disk space. The wide type is needed
  // because 8 << 30 overflows an int.
  fs::resize_file(sparse, std::uintmax_t{8} << 30);
  EXPECT_TRUE(read_placement_file(sparse.string()).empty());

  // A file where the folder should be.
  const fs::path blocker = root_ / "blocker";
  std::ofstream(blocker) << "x";
  // Creating "id" below a regular file fails even for root, which a folder without write
  // permission would not ensure.
  Status written = write_placement_file((blocker / "id" / "state.json").string(), {});
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().text.empty());
}

// Reads in a thread of its own, so a read that never ends fails the test instead of hanging it.
std::optional<PlacementMap> read_within_seconds(const std::string& path, int seconds) {
  // Shared with the thread, because after a timeout this function returns while the read may still
  // be running. A future from a promise does not wait in its destructor, as one from std::async
  // would.
  auto result = std::make_shared<std::promise<PlacementMap>>();
  std::future<PlacementMap> future = result->get_future();
  std::thread([result, path] { result->set_value(read_placement_file(path)); }).detach();
  if (future.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    return std::nullopt;
  }
  return future.get();
}

TEST_F(PlacementFileOnDisk, PipesDevicesAndLinksAreNoEntryAndNeverBlock) {
  const fs::path valid = root_ / "valid.json";
  std::ofstream(valid) << serialize_placement({{"main", kEntry}});
  // A plain open of a pipe for reading waits for a writer, and none ever comes.
  const fs::path fifo = root_ / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = root_ / "zero.json";
  fs::create_symlink("/dev/zero", zero);
  // The target is a good file, so an empty result shows that the link itself is refused.
  const fs::path link = root_ / "link.json";
  fs::create_symlink(valid, link);
  for (const fs::path& path : {fifo, zero, link}) {
    std::optional<PlacementMap> read = read_within_seconds(path.string(), 5);
    ASSERT_TRUE(read.has_value()) << path << " blocked the reader";
    EXPECT_TRUE(read->empty()) << path;
  }
  EXPECT_EQ(read_placement_file(valid.string()).size(), 1u);
}

TEST_F(PlacementFileOnDisk, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  const std::string path = (root_ / "app.id" / ".window-state.json").string();
  PlacementEntry other = kEntry;
  // The two maps must differ, or the comparison could not tell them from each other.
  other.width += 100;
  other.maximized = !other.maximized;
  const PlacementMap first{{"main", kEntry}};
  const PlacementMap second{{"main", other}};
  ASSERT_TRUE(write_placement_file(path, first));
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 3000);
  for (int round = 0; round < 150; ++round) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The child never leaves this loop, so it cannot run on into the test's own code; the kill
      // ends it.
      for (bool flip = false;; flip = !flip)
        (void)write_placement_file(path, flip ? first : second);
    }
    usleep(static_cast<useconds_t>(delay_us(random)));
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    // Once the writer is reaped no write can still be under way, so the read sees exactly what the
    // kill left.
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    const PlacementMap read = read_placement_file(path);
    ASSERT_TRUE(read == first || read == second) << "round " << round << ": a torn file";
  }
}

TEST_F(PlacementFileOnDisk, InterruptedWritesAreRemovedAndNothingElse) {
  const fs::path folder = root_ / "app.id";
  const std::string path = (folder / ".window-state.json").string();
  ASSERT_TRUE(write_placement_file(path, {{"main", kEntry}}));
  struct Case {
    const char* name;
    bool removed;
  };
  // A leftover is the file's own name, a dot and six letters or digits. The refused names have
  // five, seven, a hyphen among the six, no such suffix, or another file's name in front.
  const Case cases[] = {
      {".window-state.json.2U4K03", true},  // what a killed write leaves
      {".window-state.json.WHLQ0a", true},
      {".window-state.json.2U4K0", false},  // not the temporary files' pattern
      {".window-state.json.2U4K03x", false},
      {".window-state.json.2U4-03", false},
      {".window-state.json~", false},
      {"other.json.2U4K03", false},
  };
  for (const Case& c : cases) std::ofstream(folder / c.name) << "{";
  // The name fits the pattern, so being a folder is all that spares it.
  fs::create_directory(folder / ".window-state.json.DIR123");  // not a file of ours
  remove_interrupted_writes(path);
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(folder / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / ".window-state.json.DIR123"));
  EXPECT_EQ(read_placement_file(path), (PlacementMap{{"main", kEntry}}));
  remove_interrupted_writes((root_ / "missing" / ".window-state.json").string());  // no folder
}

}  // namespace
}  // namespace pravela::shell::gtk
