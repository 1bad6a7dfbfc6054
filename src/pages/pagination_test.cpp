/*
 * Paginates small documents in temporary directories and compares the page files byte for byte,
 * along with the job's counters and the screen. Paginate and ScreenAfterPaginating call the
 * pagination functions directly, in the order scan, build, close, so the files can be read back
 * while they exist. The PaginationRun tests drive a whole program run through RunScript instead,
 * where the page files are gone by the end, so an idle hook samples the screen and the directory
 * on the way. Both kinds work on the global job, screen and host state, which PrepareJob resets
 * for the direct calls.
 */
#include "pages/pagination.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/script_host.h"
#include "platform/text_output.h"
#include "shell/entry.h"
#include "shell/print_job.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

// One page-file line: the text filled with blanks to 80 columns, then CR LF.
std::string PageLine(const std::string& text) {
  // Callers cut longer text themselves, as the 100-character case does with substr(0, 80): the
  // fill count below is unsigned and must not drop under zero.
  EXPECT_LE(text.size(), 80u) << "a page-file line holds 80 columns";
  return text + std::string(80 - text.size(), ' ') + "\r\n";
}

// A whole page file: the lines given, then blank lines up to 66.
std::string Page(const std::vector<std::string>& lines) {
  EXPECT_LE(lines.size(), 66u);
  std::string page;
  for (const std::string& line : lines) page += PageLine(line);
  // Starting at lines.size() makes Page({}) a page of 66 blank lines, 66 * 82 = 5,412 bytes, which
  // is not the same as the empty file an empty document leaves.
  for (std::size_t line = lines.size(); line < 66; ++line) page += PageLine("");
  return page;
}

// Both ends are included, so Numbered(1, 66) fills exactly one page and line n sits at index n -
// 1. Every line differs, so one lost, repeated or put on the wrong page shows in the comparison.
std::vector<std::string> Numbered(int first, int last) {
  std::vector<std::string> lines;
  for (int line = first; line <= last; ++line) lines.push_back("Line " + std::to_string(line));
  return lines;
}

// Every line gets CR LF, the last one too, and control codes inside a line pass through untouched.
// Cases about other line endings spell out their text instead.
std::string Document(const std::vector<std::string>& lines) {
  std::string document;
  for (const std::string& line : lines) document += line + "\r\n";
  return document;
}

std::vector<std::string> Concatenated(std::vector<std::string> lines,
                                      const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Puts the machine in the state a print job starts from, with doc.txt as the document.
void PrepareJob() {
  // ScanDocument and BuildPageFiles count on from whatever documentLines and lineInPage hold,
  // without zeroing them, so a test must come through here before it paginates. The document is
  // named after the resets so that they cannot undo it.
  ResetScriptHost();
  ResetMachine();
  printJob.documentPath = "doc.txt";
  printJob.documentName = "DOC.TXT";
}

struct Paginated {
  std::vector<std::string> pageFiles;
  // Counts every .qpx name in the directory, so a page file outside the unbroken sequence 1, 2, 3
  // gathered in pageFiles makes the two disagree.
  int qpxFiles = 0;
  int documentLines = 0;
  int pageCount = 0;
};

// Scans and paginates the document in a fresh directory and reads back the page files.
Paginated Paginate(const std::string& document) {
  TempDirectory directory;
  directory.Write("doc.txt", document);
  PrepareJob();
  ScanDocument();
  BuildPageFiles();
  ClosePaginationFiles();
  Paginated result;
  result.documentLines = printJob.documentLines;
  result.pageCount = printJob.pageCount;
  // Goes by the files present, not by pageCount, so that a wrong pageCount is seen as such and
  // does not hide or invent pages.
  for (int page = 1; directory.Exists(PageFileName(page)); ++page) {
    result.pageFiles.push_back(directory.Read(PageFileName(page)));
  }
  for (const std::string& name : directory.Entries()) {
    if (name.ends_with(".qpx")) ++result.qpxFiles;
  }
  return result;
}

TEST(Pagination, DocumentsAndTheirPageFiles) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> pageFiles;
    int documentLines;
    int pageCount;
  };
  // The first 80 characters and the 20 after them use different letters, so a cut one column off
  // is visible.
  const std::string hundred =
      "1234567890abcdefghij1234567890abcdefghij1234567890abcdefghij1234567890abcdefghij"
      "ABCDEFGHIJKLMNOPQRST";
  std::vector<std::string> formFeedOnLine10 = Numbered(1, 200);
  formFeedOnLine10[9] = "Line\f10";
  const Case cases[] = {
      {"empty document", "", {""}, 0, 0},
      {"66 lines", Document(Numbered(1, 66)), {Page(Numbered(1, 66))}, 66, 1},
      {"67 lines", Document(Numbered(1, 67)), {Page(Numbered(1, 66)), Page({"Line 67"})}, 67, 2},
      {"form feed on line 10",
       Document(Concatenated(Numbered(1, 9), {"abc\fdef"})),
       {Page(Numbered(1, 9)), Page({"abc def"})},
       10,
       2},
      {"form feed on line 1", "\fabc\r\n", {Page({}), Page({" abc"})}, 1, 2},
      {"form feed right after a full page",
       Document(Concatenated(Numbered(1, 66), {"\fnext"})),
       {Page(Numbered(1, 66)), Page({}), Page({" next"})},
       67,
       3},
      {"200 lines, form feed on line 10",
       Document(formFeedOnLine10),
       {Page(Numbered(1, 9)), Page(Numbered(10, 75)), Page(Numbered(76, 141)),
        Page(Numbered(142, 200))},
       200,
       4},
      {"tabs at the start, after 7 and after 8 characters",
       "\tA\r\n1234567\tB\r\n12345678\tC\r\n",
       {Page({"        A", "1234567 B", "12345678        C"})},
       3,
       1},
      {"100 characters cut to 80, trailing blanks kept",
       hundred + "\r\nabc  \r\n",
       {Page({hundred.substr(0, 80), "abc  "})},
       2,
       1},
      {"code 0 dropped, text after code 26 never read",
       std::string("a\0b\r\nc\x1A"
                   "after\r\n",
                   14),
       {Page({"ab", "c"})},
       2,
       1},
      {"last line without CR", "one\r\ntwo", {Page({"one", "two"})}, 2, 1},
      {"lines ended by LF alone", "one\ntwo\n", {Page({"one", "two"})}, 2, 1},
      {"a line after a longer one holds only its own characters",
       std::string(100, 'x') + "\r\nabc\r\n",
       {Page({std::string(80, 'x'), "abc"})},
       2,
       1},
      {"characters the screen acts on become blanks, every form feed counted once",
       "x\r\na\vb\x1c\x1d\x1e\x1f"
       "c\fd\fe\r\n",
       {Page({"x"}), Page({"a b    c d e"})},
       2,
       2},
      {"bells take no column", "ding\a!\r\n", {Page({"ding!"})}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Paginated result = Paginate(c.document);
    EXPECT_EQ(c.pageFiles, result.pageFiles);
    // Compared with the files and not with pageCount, because the empty document has one page file
    // while its pageCount is 0.
    EXPECT_EQ(static_cast<int>(c.pageFiles.size()), result.qpxFiles);
    EXPECT_EQ(c.documentLines, result.documentLines);
    EXPECT_EQ(c.pageCount, result.pageCount);
  }
}

TEST(Pagination, LargestDocumentTheCountersHold) {
  // 32,767 is the last value the 16-bit counters hold: 496 full pages take 32,736 lines, and the
  // remaining 31 make page 497.
  const Paginated result = Paginate(Document(Numbered(1, 32767)));
  EXPECT_EQ(32767, result.documentLines);
  EXPECT_EQ(497, result.pageCount);
  ASSERT_EQ(497u, result.pageFiles.size());
  EXPECT_EQ(Page(Numbered(32737, 32767)), result.pageFiles.back());
}

// The screen after scanning and paginating a document, with a banner on row 23 to show that a
// line never reaches it.
VideoMemory ScreenAfterPaginating(const std::string& document) {
  TempDirectory directory;
  directory.Write("doc.txt", document);
  PrepareJob();
  SetColors(15, 7);
  WriteLineAt(23, 1, "banner");
  ScanDocument();
  BuildPageFiles();
  ClosePaginationFiles();
  // Returned as a copy, so the caller's checks do not depend on the global screen any more.
  return video;
}

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

TEST(Pagination, ScreenShowsCountProgressAndLastLines) {
  std::vector<std::string> lines = Numbered(1, 70);
  lines[68] = std::string(120, 'x');
  lines[69] = "omega\a\a";
  const VideoMemory screen = ScreenAfterPaginating(Document(lines));
  EXPECT_EQ(Blanks(5) + "Scanning Document." + Blanks(2) + " 70 " + Blanks(51),
            RowText(screen, 13));
  EXPECT_EQ(Blanks(5) + "Building page 2 - Line 4 " + Blanks(50), RowText(screen, 14));
  EXPECT_EQ(std::string(80, 'x'), RowText(screen, 20));
  EXPECT_EQ("omega" + Blanks(75), RowText(screen, 21));
  EXPECT_EQ(Blanks(80), RowText(screen, 22));
  EXPECT_EQ("banner" + Blanks(74), RowText(screen, 23));
  EXPECT_EQ(0x0D, AttributeAt(screen, 21, 1));
  EXPECT_EQ(0x07, AttributeAt(screen, 14, 19));
  // The count is written from column 26, but its text begins with a blank, so column 27 is the
  // first digit.
  EXPECT_EQ(0x07, AttributeAt(screen, 13, 27));
  EXPECT_EQ(2, scriptHost.bells);
}

TEST(Pagination, LongLineShowsOnRows21And22Only) {
  // 200 characters are more than rows 21 and 22 hold, so the 40 c's must vanish without wrapping
  // onto row 23 or scrolling the screen.
  const std::string longLine = std::string(80, 'a') + std::string(80, 'b') + std::string(40, 'c');
  const VideoMemory screen = ScreenAfterPaginating("alpha\r\n" + longLine);
  EXPECT_EQ("alpha" + Blanks(75), RowText(screen, 20));
  EXPECT_EQ(std::string(80, 'a'), RowText(screen, 21));
  EXPECT_EQ(std::string(80, 'b'), RowText(screen, 22));
  EXPECT_EQ("banner" + Blanks(74), RowText(screen, 23));
  EXPECT_EQ(0x0D, AttributeAt(screen, 22, 80));
}

TEST(Pagination, EmptyDocumentShowsNoProgress) {
  // With no line to read, neither loop body runs, so the two captions stand without any number
  // after them.
  const VideoMemory screen = ScreenAfterPaginating("");
  EXPECT_EQ(Blanks(5) + "Scanning Document." + Blanks(57), RowText(screen, 13));
  EXPECT_EQ(Blanks(5) + "Building page" + Blanks(62), RowText(screen, 14));
}

TEST(Pagination, BlankPageTakesTheNextNumber) {
  TempDirectory directory;
  directory.Write("doc.txt", "only line\r\n");
  PrepareJob();
  ScanDocument();
  BuildPageFiles();
  // WriteBlankPage creates the file numbered pageCount and does not advance it. Left at 1, it
  // would meet the existing 1.qpx and fail.
  printJob.pageCount = 2;
  WriteBlankPage();
  ClosePaginationFiles();
  EXPECT_EQ(Page({"only line"}), directory.Read("1.qpx"));
  EXPECT_EQ(Page({}), directory.Read("2.qpx"));
}

TEST(PageFile, SymbolicLinkInPlaceIsNeitherFollowedNorReplaced) {
  TempDirectory directory;
  directory.Write("target.txt", "keep");
  std::filesystem::create_symlink("target.txt", directory.path() / "3.qpx");
  // This link points at nothing, so a check that follows links would take the name as free, and
  // creating through it would make absent.txt.
  std::filesystem::create_symlink("absent.txt", directory.path() / "4.qpx");
  PrepareJob();
  for (int page : {3, 4}) {
    SCOPED_TRACE(page);
    try {
      CreatePageFile(page);
      ADD_FAILURE() << "the page file was created";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure::kPathFileAccessError, failure.code);
    }
  }
  // A creation that failed must not mark the job as having page files to delete, or the end of the
  // job would go looking for some.
  EXPECT_FALSE(printJob.pageFilesCreated);
  EXPECT_EQ("keep", directory.Read("target.txt"));
  EXPECT_FALSE(directory.Exists("absent.txt"));
  EXPECT_EQ("target.txt", std::filesystem::read_symlink(directory.path() / "3.qpx"));
}

// A whole run that begins the print, with what the error window showed, if anything.
struct PrintRun {
  RunResult result;
  // Stays empty when no error window was seen.
  std::string errorText;
  // The directory while the error window showed, before the end of the job deleted anything.
  std::vector<std::string> entriesAtError;
  bool documentPrinted = false;
};

PrintRun RunPrint(const TempDirectory& directory, const std::string& documentName,
                  const std::function<void(ScriptHost&)>& setUp = {}) {
  PrintRun run;
  // The b typed by the script starts the print. The hook holds references to run and directory,
  // which both outlive the call to RunScript.
  run.result = RunScript({documentName}, Typed("b"), [&](ScriptHost& host) {
    host.onIdle = [&run, &directory] {
      const std::string row = RowText(video, 14, 10, 72);
      // Only the first sighting is kept, since later idle calls could find the directory already
      // cleaned up.
      if (run.errorText.empty() && row.starts_with("Error")) {
        run.errorText = row.substr(0, row.find_last_not_of(' ') + 1);
        run.entriesAtError = directory.Entries();
      }
      if (RowText(video, 16, 6, 22) == "Document printed.") run.documentPrinted = true;
    };
    // Comes after onIdle is set, so a case can add hooks of its own.
    if (setUp) setUp(host);
  });
  return run;
}

std::string ErrorText(std::int16_t code) {
  return "Error encountered.  Error number  " + std::to_string(code);
}

void ExpectEndedWithError(const PrintRun& run, std::int16_t code) {
  EXPECT_EQ(exit_status::kEndedByError, run.result.exitStatus);
  EXPECT_EQ(ErrorText(code), run.errorText);
  EXPECT_FALSE(run.documentPrinted);
  // No document in these runs contains a bell code, so both bells come from the error itself.
  EXPECT_EQ(2, run.result.bells);
}

TEST(PaginationRun, FinishedPaginationEndsWithPageFilesDeleted) {
  TempDirectory directory;
  // 100 lines make two page files, so there is something to delete when the job ends.
  directory.Write("doc.txt", Document(Numbered(1, 100)));
  directory.Write("keep.txt", "mine");
  const PrintRun run = RunPrint(directory, "doc.txt");
  EXPECT_EQ(exit_status::kNormal, run.result.exitStatus);
  EXPECT_EQ("", run.errorText);
  for (const std::string& name : directory.Entries()) EXPECT_FALSE(name.ends_with(".qpx")) << name;
  EXPECT_EQ("mine", directory.Read("keep.txt"));
}

TEST(PaginationRun, FailuresShowTheirCodeAndLeaveOnlyWhatWasThere) {
  struct Case {
    const char* name;
    std::function<void(TempDirectory&)> prepare;
    std::string documentName;
    std::int16_t code;
    // Compared twice, while the error window shows and after the run, so a page file made and then
    // deleted is noticed too.
    std::vector<std::string> entriesAfter;
    // Files that must still hold what they held before the run.
    std::map<std::string, std::string> contentsAfter;
    std::function<void(ScriptHost&)> setUp = {};
  };
  const auto writeDocument = [](const std::string& text) {
    // Captures the text by value, because the returned function runs long after the argument is
    // gone.
    return [text](TempDirectory& directory) { directory.Write("doc.txt", text); };
  };
  // The removed document is deleted while the program waits for a key, so start-up still finds it
  // and the print does not. In the form feed case 32,767 lines just fit the line counter, but each
  // adds a page to the first, giving 32,768. Both overflows are raised by the scan, before any
  // page file is created.
  const Case cases[] = {
      {"the document is a directory",
       [](TempDirectory& directory) {
         std::filesystem::create_directory(directory.path() / "docs");
       },
       "docs",
       failure::kPathFileAccessError,
       {"docs"},
       {}},
      {"the document was removed since start-up",
       writeDocument("text\r\n"),
       "doc.txt",
       failure::kFileNotFound,
       {},
       {},
       [](ScriptHost& host) { host.onWaitForKey = [] { std::filesystem::remove("doc.txt"); }; }},
      {"32,768 lines",
       writeDocument(Document(Numbered(1, 32768))),
       "doc.txt",
       failure::kOverflow,
       {"doc.txt"},
       {}},
      {"32,768 pages from form feeds",
       writeDocument(Document(std::vector<std::string>(32767, "\f"))),
       "doc.txt",
       failure::kOverflow,
       {"doc.txt"},
       {}},
      {"a page file of the user's already there",
       [](TempDirectory& directory) {
         directory.Write("doc.txt", "text\r\n");
         directory.Write("1.qpx", "mine");
       },
       "doc.txt",
       failure::kFileAlreadyExists,
       {"1.qpx", "doc.txt"},
       {{"1.qpx", "mine"}}},
      {"any *.qpx in either case already there",
       [](TempDirectory& directory) {
         directory.Write("doc.txt", "text\r\n");
         directory.Write("NOTES.QPX", "mine");
       },
       "doc.txt",
       failure::kFileAlreadyExists,
       {"NOTES.QPX", "doc.txt"},
       {{"NOTES.QPX", "mine"}}},
      {"the document itself named *.qpx",
       [](TempDirectory& directory) { directory.Write("doc.qpx", "mine\r\n"); },
       "doc.qpx",
       failure::kFileAlreadyExists,
       {"doc.qpx"},
       {{"doc.qpx", "mine\r\n"}}},
      {"symbolic links in place of page files",
       [](TempDirectory& directory) {
         directory.Write("doc.txt", Document(Numbered(1, 100)));
         directory.Write("target.txt", "mine");
         std::filesystem::create_symlink("target.txt", directory.path() / "2.qpx");
         // The name alone is enough to refuse, even though the link leads nowhere; absent.txt
         // missing from the expected entries shows that nothing was created through it.
         std::filesystem::create_symlink("absent.txt", directory.path() / "1.qpx");
       },
       "doc.txt",
       failure::kFileAlreadyExists,
       {"1.qpx", "2.qpx", "doc.txt", "target.txt"},
       {{"target.txt", "mine"}, {"2.qpx", "mine"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    c.prepare(directory);
    const PrintRun run = RunPrint(directory, c.documentName, c.setUp);
    ExpectEndedWithError(run, c.code);
    EXPECT_EQ(c.entriesAfter, run.entriesAtError) << "a page file was made before the failure";
    EXPECT_EQ(c.entriesAfter, directory.Entries());
    for (const auto& [name, content] : c.contentsAfter) EXPECT_EQ(content, directory.Read(name));
  }
}

TEST(PaginationRun, UnreadableDocumentShowsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDirectory directory;
  directory.Write("doc.txt", "text\r\n");
  std::filesystem::permissions(directory.path() / "doc.txt", std::filesystem::perms::none);
  const PrintRun run = RunPrint(directory, "doc.txt");
  ExpectEndedWithError(run, failure::kPermissionDenied);
  EXPECT_EQ(std::vector<std::string>{"doc.txt"}, directory.Entries());
}

TEST(PaginationRun, DiskFullWhileWritingPageFilesDeletesThem) {
  TempDirectory directory;
  directory.Write("doc.txt", Document(Numbered(1, 200)));
  rlimit previousLimit{};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &previousLimit));
  // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with an error the program can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = previousLimit;
  // Smaller than one page file, so the first page already meets the limit.
  limit.rlim_cur = 4000;
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
  const PrintRun run = RunPrint(directory, "doc.txt");
  ::setrlimit(RLIMIT_FSIZE, &previousLimit);
  // The limit and the handler belong to the whole process, so both are put back before the checks
  // and the tests that follow.
  std::signal(SIGXFSZ, previousHandler);
  ExpectEndedWithError(run, failure::kDiskFull);
  // The first page file exists when the error shows, and no second one was begun.
  EXPECT_EQ((std::vector<std::string>{"1.qpx", "doc.txt"}), run.entriesAtError);
  EXPECT_EQ(std::vector<std::string>{"doc.txt"}, directory.Entries());
}

}  // namespace
}  // namespace quirtle::testing
