// `skytoss economy` split and stopped: shards that merge into one run byte for byte, merges refused when
// the parts are not one whole run, and runs interrupted or losing a worker that leave nothing half-written.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Economy.h"
#include "e2e/EconomyRun.h"
#include "support/TempDir.h"

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;

// Five players, two level plays each in sittings of one: small, and more players than parts.
const std::string kRunOf = "economy --log-level error --players 5 --levels 2 --session-plays 1";
// The seed is kept apart from the other options so that a test can make a run that differs in
// nothing else.
const std::string kRun = kRunOf + " --seed 21";

// Each test gets its own fixture and so its own temporary folder; parts made by runShards in one
// test are not there in the next.
class EconomyShardTest : public ::testing::Test {
 protected:
  TempDir tmp;
  // Each call overwrites the same output.txt, but the result carries its own copy of the text, so
  // earlier results stay readable.
  EconomyRan run(const std::string& args) { return runSkytoss(args, tmp.path / "output.txt"); }
  fs::path dir(const std::string& name) const { return tmp.path / name; }
  /// Runs the four parts of kRun into s1..s4.
  void runShards() {
    // ASSERT_EQ returns from the function it stands in, which is why this helper is void.
    for (int k = 1; k <= 4; ++k) {
      const EconomyRan r = run(kRun + " --jobs 1 --shard " + std::to_string(k) + "/4 --out '" +
                               dir("s" + std::to_string(k)).string() + "'");
      ASSERT_EQ(r.exitCode, 0) << "shard " << k << ": " << r.output;
    }
  }
  // Each folder is quoted and has a space in front, so the result can be appended straight to
  // "economy merge": {3, 1} gives " '.../s3' '.../s1'".
  std::string shards(const std::vector<int>& parts) const {
    std::string s;
    for (int k : parts) s += " '" + dir("s" + std::to_string(k)).string() + "'";
    return s;
  }
};

TEST_F(EconomyShardTest, FourShardsMergedAreOneRunByteForByte) {
  // Three workers here and one in each part: the comparison also shows that the number of workers
  // leaves no trace in the files.
  const EconomyRan whole = run(kRun + " --jobs 3 --out '" + dir("one").string() + "'");
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  runShards();
  // Each part holds its players K, K+4, ...: 1 and 5 in the first.
  std::map<int, std::set<int>> playersOf;
  for (int k = 1; k <= 4; ++k)
    for (const PlayRow& r : readCsv(slurp(dir("s" + std::to_string(k)) / "levels.csv"))) playersOf[k].insert(r.player);
  // Five players over four parts: player 5 is 1 + 4 and falls to part 1 again, so the parts are of
  // unequal size.
  EXPECT_EQ(playersOf, (std::map<int, std::set<int>>{{1, {1, 5}}, {2, {2}}, {3, {3}}, {4, {4}}}));

  // In any order on the command line.
  const EconomyRan merged = run("economy merge" + shards({3, 1, 4, 2}) + " --out '" + dir("merged").string() + "'");
  ASSERT_EQ(merged.exitCode, 0) << merged.output;
  const std::string csv = slurp(dir("one") / "levels.csv");
  // 5 players with 2 level plays each make 10 rows. Two equally incomplete files would still
  // compare equal below, so the count is checked too.
  EXPECT_EQ(readCsv(csv).size(), 10u);
  EXPECT_EQ(slurp(dir("merged") / "levels.csv"), csv);
  EXPECT_EQ(slurp(dir("merged") / "run.json"), slurp(dir("one") / "run.json"));
  const std::string data = reportData(slurp(dir("one") / "report.html"));
  // Two pages that both lacked the data block would compare equal as empty strings.
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(reportData(slurp(dir("merged") / "report.html")), data);
  EXPECT_EQ(slurp(dir("merged") / "report.html"), slurp(dir("one") / "report.html"));
  EXPECT_FALSE(fs::exists(dir("merged") / ".partial"));
}

// Each case swaps, drops or repeats one part of an otherwise good set, so the message it expects
// can have one cause only. The extra folders s5 to s8 are prepared first.
TEST_F(EconomyShardTest, AMergeOfPartsThatAreNotOneWholeRunIsRefusedAndWritesNothing) {
  runShards();
  // A fifth folder: the first part again, of another seed.
  ASSERT_EQ(run(kRunOf + " --seed 22 --jobs 1 --shard 1/4 --out '" + dir("s5").string() + "'").exitCode, 0);
  // A sixth: part 1 of a run in three parts.
  ASSERT_EQ(run(kRun + " --jobs 1 --shard 1/3 --out '" + dir("s6").string() + "'").exitCode, 0);
  // A seventh: the first part as another build of the program would have written it.
  fs::copy(dir("s1"), dir("s7"), fs::copy_options::recursive);
  {
    // ordered_json keeps the keys in the order they were read, so the rewritten file differs in
    // its build and not in its layout.
    auto j = nlohmann::ordered_json::parse(slurp(dir("s7") / "run.json"));
    j["identity"]["build"] = "0000000000000000000000000000000000000000";
    std::ofstream(dir("s7") / "run.json", std::ios::trunc) << j.dump(1);
  }
  // An eighth: a part whose levels.csv lost its last row.
  fs::copy(dir("s1"), dir("s8"), fs::copy_options::recursive);
  {
    std::string csv = slurp(dir("s8") / "levels.csv");
    // The search starts before the final newline and finds the one that ends the row above. In
    // "h\na\nb\n", of size 6, it starts at 4, finds 3 and erases from 4, leaving "h\na\n".
    csv.erase(csv.rfind('\n', csv.size() - 2) + 1);
    std::ofstream(dir("s8") / "levels.csv", std::ios::trunc | std::ios::binary) << csv;
  }
  // The folder exists but is empty, so the complaint is about the missing run.json and not about a
  // missing folder.
  fs::create_directories(dir("empty"));
  struct Case {
    std::string what, shards, expected;
  };
  // Expected texts follow from the parts: s5 has seed 22 where the others have 21. s8 holds
  // players 1 and 5 and lost its last row, the second play of player 5, so that player ends at
  // play 1 of 2.
  const std::vector<Case> cases = {
      {"a part missing", shards({1, 2, 4}), "the run is not whole: part 3/4 missing"},
      {"a part twice", shards({1, 2, 3, 4, 2}), "are both part 2 of 4"},
      {"another seed", shards({2, 3, 4, 5}), "it has a different --seed (22 against 21)"},
      {"another split", shards({1, 2, 3, 6}), "is part 1 of 3"},
      {"another build", shards({2, 3, 4, 7}), "it has a different build of the program"},
      {"a row lost", shards({8, 2, 3, 4}), "has player 5 on shipped end at level play 1 of 2"},
      {"not a run", shards({1, 2, 3}) + " '" + dir("empty").string() + "'", "has no run.json"},
  };
  // All cases share one output folder, so each also relies on the refusals before it having
  // written nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EconomyRan r = run("economy merge" + c.shards + " --out '" + dir("merged").string() + "'");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir("merged") / "levels.csv"));
    EXPECT_FALSE(fs::exists(dir("merged") / "report.html"));
    EXPECT_FALSE(fs::exists(dir("merged") / ".partial"));
  }
}

// A run of ten players one block at a time, and the same run whole to compare with.
const std::string kLongOf = "economy --log-level error --players 10 --levels 2 --session-plays 1";
const std::string kLong = kLongOf + " --seed 8";

// Background passes its arguments to execv with no shell, so they have to be split here. Callers
// add the output path as an item of its own, since splitting would break a path with a space.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Polled while the program is starting, when the folder may not exist yet: the error code turns
// that into false where the plain iterator would throw.
bool anyBlockFinished(const fs::path& out) {
  std::error_code ec;
  for (fs::directory_iterator it(out / ".partial" / "blocks", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".csv") return true;
  return false;
}

// The dash after the pid keeps process 12 from matching the folders of process 123. A base folder
// that cannot be opened is skipped, as each new iterator sets the error code afresh.
bool workFoldersOf(pid_t pid) {
  std::error_code ec;
  const std::string prefix = "skytoss-economy-" + std::to_string(pid) + "-";
  for (const fs::path& base : {fs::path("/dev/shm"), fs::temp_directory_path()})
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

// Stops a run by a signal after its first finished block, checks what is left on disk, then
// resumes it and compares with a run that was never stopped. A second stopped run shows which
// options a resume refuses.
TEST_F(EconomyShardTest, AnInterruptedRunLeavesNoFragmentsNorHalfAnOutputAndResumesToTheSameRows) {
  const EconomyRan whole = run(kLong + " --jobs 4 --out '" + dir("whole").string() + "'");
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  // An older run in the folder stays as it was until the new one is whole.
  ASSERT_EQ(run(kRun + " --jobs 2 --out '" + dir("run").string() + "'").exitCode, 0);
  const std::string older = slurp(dir("run") / "levels.csv");

  // One worker, so that blocks finish one after another and the signal arrives with players still
  // to play.
  std::vector<std::string> args = words(kLong + " --jobs 1");
  args.push_back("--out");
  args.push_back(dir("run").string());
  Background b(args, tmp.path / "interrupted.txt");
  // A resume needs something to keep, so the signal waits for the first finished block.
  ASSERT_TRUE(waitFor([&] { return anyBlockFinished(dir("run")); }, std::chrono::seconds(120)))
      << "no player finished: " << slurp(tmp.path / "interrupted.txt");
  // The signal goes to the main process alone, not to a whole process group as Ctrl+C in a
  // terminal does; it has to end its worker itself.
  kill(b.pid(), SIGINT);
  const int code = b.wait(std::chrono::seconds(60));
  const std::string said = slurp(tmp.path / "interrupted.txt");
  // wait() would also give 130, as 128 + 2, for a process that SIGINT simply killed. The two
  // messages below tell that the program handled it.
  ASSERT_EQ(code, 130) << said;
  EXPECT_NE(said.find("interrupted"), std::string::npos) << said;
  EXPECT_NE(said.find("--resume"), std::string::npos) << said;
  EXPECT_FALSE(workFoldersOf(b.pid()));
  EXPECT_EQ(slurp(dir("run") / "levels.csv"), older);
  // The iterator throws if the folder is missing, so this also requires the interrupted run to
  // have kept its .partial.
  for (const auto& e : fs::recursive_directory_iterator(dir("run") / ".partial"))
    EXPECT_NE(e.path().extension(), ".part") << e.path();

  // Resumed with two workers where the run was started with one: the worker count is not among the
  // options that must match.
  const EconomyRan resumed = run(kLong + " --jobs 2 --resume --out '" + dir("run").string() + "'");
  ASSERT_EQ(resumed.exitCode, 0) << resumed.output;
  EXPECT_NE(resumed.output.find("Resuming:"), std::string::npos) << resumed.output;
  EXPECT_EQ(slurp(dir("run") / "levels.csv"), slurp(dir("whole") / "levels.csv"));
  EXPECT_EQ(reportData(slurp(dir("run") / "report.html")), reportData(slurp(dir("whole") / "report.html")));
  EXPECT_FALSE(fs::exists(dir("run") / ".partial"));

  // Resuming with other options is refused: their rows would not be one run.
  std::vector<std::string> again = words(kLong + " --jobs 1");
  again.push_back("--out");
  again.push_back(dir("again").string());
  // A new folder, because the finished resume above removed its .partial and left nothing to
  // resume.
  Background c(again, tmp.path / "again.txt");
  ASSERT_TRUE(waitFor([&] { return anyBlockFinished(dir("again")); }, std::chrono::seconds(120)));
  kill(c.pid(), SIGTERM);
  // Death by SIGTERM would read 143, as 128 + 15; 130 shows that the program caught it and left in
  // the same way as for SIGINT.
  ASSERT_EQ(c.wait(std::chrono::seconds(60)), 130) << slurp(tmp.path / "again.txt");
  const EconomyRan other = run(kLongOf + " --seed 9 --resume --out '" + dir("again").string() + "'");
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_NE(other.output.find("cannot resume"), std::string::npos) << other.output;
  EXPECT_NE(other.output.find("a different --seed (8 against 9)"), std::string::npos) << other.output;
}

// Unlike the interrupted run, this one must finish by itself: the main process notices the lost
// worker and has its players played again, with no resume.
TEST_F(EconomyShardTest, AWorkerKilledMidRunHasItsPlayersPlayedAgainAndTheRowsAreWhole) {
  const EconomyRan whole = run(kLong + " --jobs 4 --out '" + dir("whole").string() + "'");
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  std::vector<std::string> args = words(kLong + " --jobs 2");
  args.push_back("--out");
  args.push_back(dir("run").string());
  Background b(args, tmp.path / "killed.txt");
  ASSERT_TRUE(waitFor([&] { return anyBlockFinished(dir("run")); }, std::chrono::seconds(120)))
      << slurp(tmp.path / "killed.txt");
  const std::vector<pid_t> workers = b.children();
  // A run that is already over has no children, and then there would be nothing to kill and
  // nothing tested.
  ASSERT_FALSE(workers.empty()) << "no worker left to kill";
  // SIGKILL cannot be caught, so the worker has no chance to clean up or report what it had done.
  kill(workers.front(), SIGKILL);
  const int code = b.wait(std::chrono::seconds(120));
  const std::string said = slurp(tmp.path / "killed.txt");
  ASSERT_EQ(code, 0) << said;
  EXPECT_NE(said.find("playing its players again"), std::string::npos) << said;
  // Equal files mean that the replayed players appear once each: no row from before the kill is
  // doubled and none is lost.
  EXPECT_EQ(slurp(dir("run") / "levels.csv"), slurp(dir("whole") / "levels.csv"));
}

TEST_F(EconomyShardTest, WorkersDefaultToTheCpusTheProgramMayRunOn) {
  // One CPU allowed of however many this test may use: the first of them.
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  // CPU 0 may not be among those allowed: with {4, 5} the loop stops at 4. It does stop, since a
  // successful call reports at least one CPU.
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  // run() puts the program first on its command line, and here taskset has to come first, so the
  // command is built by hand. --jobs 0 leaves the number of workers to the program.
  const std::string command = "taskset -c " + std::to_string(first) + " '" + SKYTOSS_BINARY + "' " + kRun + " --jobs 0" +
                              " --out '" + dir("two").string() + "' >'" + (tmp.path / "two.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(tmp.path / "two.txt");
  // On a machine with more CPUs, counting them all instead of the allowed ones would give another
  // number here.
  EXPECT_NE(slurp(tmp.path / "two.txt").find("on 1 process;"), std::string::npos) << slurp(tmp.path / "two.txt");
}

}  // namespace
}  // namespace skytoss::testing
