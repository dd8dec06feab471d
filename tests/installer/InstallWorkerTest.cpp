// The install worker and its rollback without a window: real archives (the demo game's zips),
// the real message table, the real file system and registry; a recording view stands in for the
// main dialog and the message-box seam answers the questions.
#include "InstallFolders.h"
#include "InstallWorker.h"
#include "MessageTable.h"
#include "MessageTableResource.h"
#include "Rollback.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/SelfExtractor.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <direct.h>
#include <shlobj.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef FIXTURE_DIR
#error FIXTURE_DIR names the folder of the generated archives
#endif

using installer_test::Exists;
using installer_test::RemoveTree;

namespace {

// The first call, with no buffer, measures the UTF-16 length; the second fills a string of exactly
// that size. Passing the byte count rather than -1 keeps the terminator out of the result.
std::wstring Widen(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), &w[0], n);
    return w;
}

std::wstring Fixture(const wchar_t* name)
{
    wchar_t full[MAX_PATH];
    // Joins the fixture folder and the name, then resolves the result to a full path in a MAX_PATH
    // buffer.
    GetFullPathNameW((Widen(FIXTURE_DIR) + L"\\" + name).c_str(), MAX_PATH, full, nullptr);
    return full;
}

long long SizeOf(const std::wstring& p)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d))
        return -1;
    // Joins the two 32-bit halves of the size; a missing file gives -1, so comparing it with a
    // listed size fails visibly instead of matching 0.
    return (long long)d.nFileSizeLow | ((long long)d.nFileSizeHigh << 32);
}

std::string ReadBytes(const std::wstring& p)
{
    std::ifstream f(p.c_str(), std::ios::binary);
    std::stringstream s;
    // Streams the whole file through its buffer; a file that cannot be opened yields an empty
    // string.
    s << f.rdbuf();
    return s.str();
}

void WriteBytes(const std::wstring& p, const std::string& bytes)
{
    std::ofstream f(p.c_str(), std::ios::binary);
    f << bytes;
}

// Files of an archive as the fixture generator listed them: entry -> (relative path, size).
std::multimap<std::wstring, std::pair<std::wstring, long long>> Expected()
{
    std::multimap<std::wstring, std::pair<std::wstring, long long>> out;
    std::ifstream f((std::string(FIXTURE_DIR) + "/expected.txt").c_str());
    std::string line;
    while (std::getline(f, line)) {
        // Each line is "entry<TAB>relative path<TAB>size"; a is the first tab and b the second, so
        // the path lies strictly between them and the size runs to the end of the line.
        size_t a = line.find('\t'), b = line.find('\t', a + 1);
        // A multimap, because one archive entry lists many files under the same key.
        out.insert({Widen(line.substr(0, a)), {Widen(line.substr(a + 1, b - a - 1)), std::stoll(line.substr(b + 1))}});
    }
    return out;
}

struct Box {
    std::wstring text, caption;
    UINT type;
};

// The main dialog's stand-in: records what the worker shows and answers its dialogs.
struct RecordingView : CInstallView
{
    HWND GetViewWindow() const override { return nullptr; }
    void SetStatus(LPCTSTR t) override { statuses.push_back(t); }
    // A new range starts the bar again at 0, as a real progress control would.
    void SetProgressRange(int n) override { ranges.push_back(n); pos = 0; }
    void SetProgressPos(int p) override
    {
        pos = p;
        positions.push_back(p);
    }
    // Counts steps and reports the running total to onStep, so a test can act at an exact step,
    // such as clearing g_bInstalling or moving the archive away.
    void StepProgress() override
    {
        ++pos;
        ++steps;
        if (onStep)
            onStep(steps);
    }
    int GetProgressPos() const override { return pos; }
    void SetProgressTextMode(int) override {}
    // Records the folder the dialog was offered, then uses the next scripted answer. An empty
    // answer or an exhausted list means Cancel; any other answer is written back as the chosen
    // folder, and the result is OK.
    INT_PTR AskForSecondDisk(CString& path) override
    {
        askedDisk.push_back((LPCTSTR)path);
        if (diskAnswers.empty())
            return IDCANCEL;
        std::wstring next = diskAnswers.front();
        diskAnswers.erase(diskAnswers.begin());
        if (next.empty())
            return IDCANCEL;
        path = next.c_str();
        return IDOK;
    }
    void ShowInstallComplete() override { ++completes; }
    void InstallFinished(int r) override { finished = r; }

    std::vector<std::wstring> statuses, askedDisk, diskAnswers;
    std::vector<int> ranges, positions;
    // finished stays -1 until InstallFinished is called, so a worker that never reports can be
    // told apart from any result code.
    int pos = 0, steps = 0, completes = 0, finished = -1;
    std::function<void(int)> onStep;
};

struct Answers {
    std::vector<Box> boxes;
    // Without a case-specific answer, the stop question is answered No.
    int stopAnswer = IDNO;
    std::function<void()> onFirstDiskMissing;
};

// Every message box is recorded; yes/no questions get stopAnswer, and all other boxes get OK.
int Answer(void* ctx, HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    Answers* a = static_cast<Answers*>(ctx);
    a->boxes.push_back({text ? text : L"", caption ? caption : L"", type});
    if ((type & MB_TYPEMASK) == MB_YESNO)
        return a->stopAnswer;
    // The first-disk prompt runs its callback before returning OK, so the archive can be put back
    // just as the user would reinsert the disk.
    if (a->onFirstDiskMissing && wcscmp(text, g_szMessages[MSG_FIRST_DISK_AGAIN]) == 0)
        a->onFirstDiskMissing();
    return IDOK;
}

class InstallWorker : public ::testing::Test
{
protected:
    // g_szMessages is filled once for the suite; Slot, ErrorText and Answer all read from it.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadMessageTableResource(GetModuleHandleW(nullptr))); }

    void SetUp() override
    {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        wchar_t full[MAX_PATH];
        GetFullPathNameW(tmp, MAX_PATH, full, nullptr);
        // The process id in the name keeps concurrent test processes apart, and RemoveTree clears
        // anything an earlier crashed run left behind.
        root = std::wstring(full) + L"qvworker" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(root);
        CreateDirectoryW(root.c_str(), nullptr);
        start = root + L"\\start";
        CreateDirectoryW(start.c_str(), nullptr);
        // The installer's own file sits in the start folder, as on a disk.
        archive = start + L"\\Setup.exe";
        CopyFileW(Fixture(L"good.vrz").c_str(), archive.c_str(), FALSE);
        // Setup.exe is the good archive by default; parameterised cases copy their own fixture
        // over it before installing.
        folder = root + L"\\Games\\Marrowly";
        SetMessageBoxHook(Answer, &answers);
        // The worker's run flag; clearing it during a step is how the tests press Cancel.
        g_bInstalling = 1;
        g_szExtractError[0] = 0;
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        // Leaves the temporary tree as the current directory first, because Windows will not
        // remove a folder that is some process's current directory.
        _wchdir(L"C:\\");
        RemoveTree(root);
    }

    // What OnInstall does before the worker starts, then the worker itself.
    int Install()
    {
        job.pView = &view;
        job.strArchive = archive.c_str();
        job.strStartDir = start.c_str();
        // Sets the global start folder as OnInstall does, because the worker reads it as well as
        // the job.
        wcscpy(g_szStartDir, start.c_str());
        EXPECT_TRUE(PrepareInstall(job, folder.c_str()));
        // Runs the worker synchronously on the test thread; it reports through the view and the
        // message-box hook.
        InstallThreadProc(&job);
        return view.finished;
    }

    std::wstring In(const std::wstring& rel) const { return folder + L"\\" + rel; }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> t;
        for (const Box& b : answers.boxes)
            t.push_back(b.text);
        return t;
    }
    std::wstring Log() const
    {
        std::string b = ReadBytes(In(L"Ravelstone.inf"));
        // Skips the two-byte FF FE mark and reads the rest as UTF-16LE; a log shorter than two
        // bytes reads as empty.
        return b.size() >= 2 ? std::wstring(reinterpret_cast<const wchar_t*>(b.data() + 2), (b.size() - 2) / 2) : L"";
    }
    bool HasStatus(const std::wstring& s) const
    {
        for (const std::wstring& x : view.statuses)
            if (x == s)
                return true;
        return false;
    }

    std::wstring root, start, archive, folder;
    RecordingView view;
    Answers answers;
    CInstallJob job;
};

std::wstring Slot(int n) { return g_szMessages[n]; }

std::wstring ErrorText(int code)
{
    CString s;
    // Formats the error box the way the worker does: the code as unsigned, then whatever detail
    // g_szExtractError holds.
    s.Format(g_szMessages[MSG_ERROR_CODE], unsigned(code), g_szExtractError);
    return (LPCTSTR)s;
}

TEST_F(InstallWorker, WholeInstallLeavesTheArchiveTheLogTheSettingsAndTheLinks)
{
    ASSERT_EQ(Install(), EXTRACT_OK);
    std::wstring expectedLog;
    for (const auto& e : Expected()) {
        // Without the marker the second disk is not installed, so its files are not expected.
        if (e.first == L"disk2.zip")
            continue;
        EXPECT_EQ(SizeOf(In(e.second.first)), e.second.second) << e.second.first;
    }
    // The log: every item with its full path, the data entry first (extraction runs from the
    // last entry), then the folder with its backslash.
    std::wstring log = Log();
    EXPECT_EQ(ReadBytes(In(L"Ravelstone.inf")).substr(0, 2), "\xFF\xFE");
    EXPECT_NE(log.find(In(L"QVLauncher.exe") + L"\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(In(L"data\\world.cfg") + L"\r\n"), std::wstring::npos);
    EXPECT_LT(log.find(In(L"data\\world.cfg")), log.find(In(L"QVLauncher.exe")));
    // The last three characters after the folder are the backslash, CR and LF; the folder is the
    // log's final line.
    EXPECT_EQ(log.substr(log.size() - folder.size() - 3), folder + L"\\\r\n");

    // A single range of 2, one step for each of data.zip and client.zip.
    EXPECT_EQ(view.ranges, std::vector<int>({2}));
    EXPECT_EQ(view.steps, 2);
    // Each entry's name with slot 27 appended, in extraction order, followed by slots 13, 14 and
    // 18.
    std::vector<std::wstring> want = {L"data.zip" + Slot(27), L"client.zip" + Slot(27), Slot(13), Slot(14), Slot(18)};
    EXPECT_EQ(view.statuses, want);
    EXPECT_EQ(view.completes, 1);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_TRUE(Exists(In(L"qvreg.xrg")));

    // The registry value, as the system's registry holds it.
    wchar_t value[MAX_PATH] = {};
    DWORD cb = sizeof(value);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tamsel\\Marrowfield", L"Path", RRF_RT_REG_SZ, nullptr,
                           value, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(value), folder);
    wchar_t desktop[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    // Desktop shortcuts named by slots 53 and 59.
    EXPECT_TRUE(Exists(std::wstring(desktop) + L"\\" + Slot(53) + L".lnk"));
    EXPECT_TRUE(Exists(std::wstring(desktop) + L"\\" + Slot(59) + L".lnk"));
}

// The stop question during extraction, and failures that roll the install back.
struct StopCase {
    const char* name;
    const wchar_t* archive;  // fixture
    int stopAtStep;          // 0: nobody presses Cancel
    int answer;
    int result;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Rollback : public InstallWorker, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Rollback, StopOrFailure)
{
    const StopCase& c = GetParam();
    CopyFileW(Fixture(c.archive).c_str(), archive.c_str(), FALSE);
    answers.stopAnswer = c.answer;
    if (c.stopAtStep)
        view.onStep = [&](int step) { if (step == c.stopAtStep) g_bInstalling = 0; };
    ASSERT_EQ(Install(), c.result);
    int questions = 0;
    for (const Box& b : answers.boxes)
        questions += (b.type & MB_TYPEMASK) == MB_YESNO;
    // Exactly one yes/no box when Cancel was pressed, and none otherwise.
    EXPECT_EQ(questions, c.stopAtStep ? 1 : 0);

    if (c.result == EXTRACT_OK) {
        // After a No the flag is expected to be set again, so the install carries on.
        EXPECT_EQ(g_bInstalling, 1);
        EXPECT_TRUE(Exists(In(L"QVLauncher.exe")));
        EXPECT_TRUE(Exists(In(L"data\\world.cfg")));
        return;
    }
    // Slot 9 with the code, then the result's own text. What the install extracted is gone, and
    // the folders it made for it; the log stays, so the install folder stays with it alone.
    std::vector<std::wstring> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    // The error-code box comes second to last; the result's own message box comes last.
    EXPECT_EQ(texts[texts.size() - 2], ErrorText(c.result));
    EXPECT_EQ(texts.back(), Slot(ResultMessageSlot(c.result)));
    EXPECT_EQ(answers.boxes.back().caption, L"Quorvalant");
    // Only the log is left, so the folder the install made stays because of it.
    EXPECT_EQ(installer_test::Entries(folder), std::vector<std::wstring>({L"Ravelstone.inf"}));
    EXPECT_TRUE(HasStatus(In(L"data\\world.cfg") + Slot(12)));
    EXPECT_EQ(view.completes, 0);
    // The bar counts down one step a log line, never below 0, and ends at 0.
    std::wstring log = Log();
    int lines = 0;
    // Each CRLF ends one log line.
    for (size_t at = log.find(L"\r\n"); at != std::wstring::npos; at = log.find(L"\r\n", at + 2))
        ++lines;
    // More lines than steps, because the log holds folders as well as files.
    ASSERT_GT(lines, view.steps);
    std::vector<int> countdown;
    for (int line = 1; line <= lines; ++line)
        countdown.push_back(std::max(view.steps - line, 0));
    countdown.push_back(0);
    EXPECT_EQ(view.positions, countdown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rollback, ::testing::Values(
    StopCase{"StopAnsweredNoGoesOn", L"good.vrz", 1, IDNO, EXTRACT_OK},
    StopCase{"StopAnsweredYesRollsBack", L"good.vrz", 1, IDYES, EXTRACT_STOPPED},
    StopCase{"ArchiveFailsMidway", L"broken.vrz", 0, IDNO, EXTRACT_READ_FAILED}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST_F(InstallWorker, RollbackKeepsWhatWasThereBefore)
{
    // An older install's folder: the user's own file and folder, and a file the archive overwrites.
    SHCreateDirectoryExW(nullptr, In(L"data\\saves").c_str(), nullptr);
    WriteBytes(In(L"notes.txt"), "mine");
    WriteBytes(In(L"data\\saves\\slot1.sav"), "save");
    WriteBytes(In(L"readme.txt"), "old readme");
    CreateDirectoryW(In(L"empty").c_str(), nullptr);
    CopyFileW(Fixture(L"broken.vrz").c_str(), archive.c_str(), FALSE);
    ASSERT_EQ(Install(), EXTRACT_READ_FAILED);
    EXPECT_EQ(ReadBytes(In(L"notes.txt")), "mine");
    EXPECT_EQ(ReadBytes(In(L"data\\saves\\slot1.sav")), "save");
    EXPECT_TRUE(Exists(In(L"empty")));
    EXPECT_FALSE(Exists(In(L"data\\world.cfg")));
    EXPECT_TRUE(Exists(In(L"Ravelstone.inf")));
    // Only existence is checked for readme.txt; its old contents are not compared.
    EXPECT_TRUE(Exists(In(L"readme.txt")));
}

// A folder of 201,001 entries (CTest makes it natively, see CMakeLists): what was there stays,
// what the install made goes, however many entries the snapshot had to take.
TEST_F(InstallWorker, RollbackInAFolderOfManyEntries)
{
    // The environment variable names a prebuilt folder; without it the case is skipped.
    const char* many = getenv("QV_MANY_ENTRIES");
    if (!many)
        GTEST_SKIP() << "CTest runs this case with a folder made for it (QV_MANY_ENTRIES)";
    wchar_t full[MAX_PATH];
    GetFullPathNameW(Widen(many).c_str(), MAX_PATH, full, nullptr);
    folder = full;
    // 1000 folders of 200 entries each, plus the folders themselves and old, make 201,001 entries;
    // this is the last entry.
    const std::wstring lastOld = In(L"old\\0999\\0199");
    ASSERT_TRUE(Exists(lastOld));
    CopyFileW(Fixture(L"broken.vrz").c_str(), archive.c_str(), FALSE);
    ASSERT_EQ(Install(), EXTRACT_READ_FAILED);
    EXPECT_TRUE(HasStatus(In(L"data\\world.cfg") + Slot(12)));
    EXPECT_EQ(installer_test::Entries(folder), std::vector<std::wstring>({L"Ravelstone.inf", L"old"}));
    EXPECT_EQ(installer_test::Entries(In(L"old")).size(), 1000u);
    EXPECT_EQ(installer_test::Entries(In(L"old\\0999")).size(), 200u);
    EXPECT_TRUE(Exists(lastOld));
    // Removing the log returns the shared prebuilt folder to its starting state for the next run.
    DeleteFileW(In(L"Ravelstone.inf").c_str());
}

// The uninstall log cannot be created: nothing is extracted and nothing is rolled back.
TEST_F(InstallWorker, OldLogThatCannotBeReplacedEndsBeforeExtraction)
{
    // Two passes: 1 makes the log a read-only file, and 0 puts a folder where the log should be.
    for (int readOnlyFile = 1; readOnlyFile >= 0; --readOnlyFile) {
        SCOPED_TRACE(readOnlyFile ? "read-only log" : "folder at the log's path");
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        WriteBytes(In(L"QVLauncher.exe"), "earlier install");
        if (readOnlyFile) {
            // A log holding only its byte-order mark.
            WriteBytes(In(L"Ravelstone.inf"), std::string("\xFF\xFE", 2));
            SetFileAttributesW(In(L"Ravelstone.inf").c_str(), FILE_ATTRIBUTE_READONLY);
        } else {
            CreateDirectoryW(In(L"Ravelstone.inf").c_str(), nullptr);
        }
        answers.boxes.clear();
        // A fresh view, so each pass counts steps and statuses from zero.
        view = RecordingView();
        ASSERT_EQ(Install(), INSTALL_LOG_FAILED);
        // Slot 19 is the only box: neither an error-code box nor a rollback follows.
        EXPECT_EQ(Texts(), std::vector<std::wstring>({Slot(19)}));
        EXPECT_EQ(ReadBytes(In(L"QVLauncher.exe")), "earlier install");
        EXPECT_FALSE(Exists(In(L"data\\world.cfg")));
        EXPECT_EQ(view.steps, 0);
        RemoveTree(folder);
    }
}

// The second disk: beside the installer, asked for and found, refused; without the marker none.
struct DiskCase {
    const char* name;
    bool marker;
    bool besideInstaller;
    int wrongFolders;   // folders answered before the right one
    bool refuse;
    int result;
    bool installed;     // movies\intro.dat is there afterwards
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class SecondDisk : public InstallWorker, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(SecondDisk, Paths)
{
    const DiskCase& c = GetParam();
    if (c.marker)
        WriteBytes(start + L"\\2CDInfo.ini", "[disk]\r\n");
    std::wstring disk2 = Fixture(L"disk2");
    if (c.besideInstaller)
        CopyFileW((disk2 + L"\\InstallData02.VRZ").c_str(), (start + L"\\InstallData02.VRZ").c_str(), FALSE);
    for (int i = 0; i < c.wrongFolders; ++i)
        view.diskAnswers.push_back(root);
    // An empty answer makes AskForSecondDisk return Cancel.
    view.diskAnswers.push_back(c.refuse ? L"" : disk2);
    // While the second disk is in, the first one is out of its drive: the worker waits for it.
    std::wstring away = archive + L".away";
    if (!c.besideInstaller && !c.refuse && c.marker) {
        // On the third step the first disk's archive is moved away; the worker then shows the
        // first-disk prompt, whose callback moves the archive back.
        view.onStep = [&](int step) { if (step == 3) MoveFileW(archive.c_str(), away.c_str()); };
        answers.onFirstDiskMissing = [&] { MoveFileW(away.c_str(), archive.c_str()); };
    }
    ASSERT_EQ(Install(), c.result);
    EXPECT_EQ(Exists(In(L"movies\\intro.dat")), c.installed);
    // Asks happen only with the marker and no archive beside the installer: one per wrong folder
    // plus the last. For example, AskedUntilFound expects 3.
    size_t asks = c.marker && !c.besideInstaller ? size_t(c.wrongFolders + 1) : 0;
    ASSERT_EQ(view.askedDisk.size(), asks);
    if (asks) {
        EXPECT_EQ(view.askedDisk[0], start);  // the dialog starts at the installer's folder
    }
    if (c.installed) {
        // Two ranges: the first disk's two entries, then one for the second disk.
        EXPECT_EQ(view.ranges, std::vector<int>({2, 1}));
        EXPECT_NE(Log().find(In(L"movies\\intro.dat") + L"\r\n"), std::wstring::npos);
    }
    if (answers.onFirstDiskMissing) {
        EXPECT_EQ(Texts(), std::vector<std::wstring>({Slot(MSG_FIRST_DISK_AGAIN)}));
    }
    if (c.refuse) {
        EXPECT_FALSE(Exists(In(L"QVLauncher.exe")));
        // A refused disk ends on slot 21.
        EXPECT_EQ(Texts().back(), Slot(21));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondDisk, ::testing::Values(
    DiskCase{"BesideTheInstaller", true, true, 0, false, EXTRACT_OK, true},
    DiskCase{"AskedUntilFound", true, false, 2, false, EXTRACT_OK, true},
    DiskCase{"Refused", true, false, 0, true, EXTRACT_STOPPED, false},
    DiskCase{"NoMarkerNoSecondDisk", false, true, 0, false, EXTRACT_OK, false}),
    [](const ::testing::TestParamInfo<DiskCase>& i) { return std::string(i.param.name); });

TEST(InstallResults, EveryCodeHasItsMessage)
{
    ASSERT_TRUE(LoadMessageTableResource(GetModuleHandleW(nullptr)));
    // Codes without a message of their own, including 4242, fall back to slot 23.
    const struct { int code, slot; const wchar_t* start; } cases[] = {
        {1000, 23, L"An unknown error"}, {1001, 20, L"Files necessary"}, {1003, 23, L"An unknown error"},
        {1004, 20, L"Files necessary"}, {1005, 23, L"An unknown error"}, {1006, 22, L"Could not access"},
        {1007, 23, L"An unknown error"}, {1008, 21, L"Cancelled installation"},
        {1009, 19, L"Could not create an installation log"}, {4242, 23, L"An unknown error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResultMessageSlot(c.code), c.slot) << c.code;
        // find returning 0 means the slot's text begins with the listed words.
        EXPECT_EQ(std::wstring(g_szMessages[c.slot]).find(c.start), 0u) << c.code;
    }
}

TEST(InstallFolder, TypedFoldersAreMadeAbsoluteOrRefused)
{
    // Surrounding spaces are trimmed, trailing backslashes and dot segments are resolved, a drive
    // root keeps its backslash, and UNC paths pass. Relative, drive-relative, driveless rooted and
    // empty input are refused.
    const struct { const wchar_t* typed; const wchar_t* absolute; } cases[] = {
        {L"C:\\Games\\Marrowly", L"C:\\Games\\Marrowly"},
        {L"C:\\Games\\Marrowly\\", L"C:\\Games\\Marrowly"},
        {L"  C:\\Games\\..\\Marrowly  ", L"C:\\Marrowly"},
        {L"C:\\Games\\.\\Marrowly\\\\", L"C:\\Games\\Marrowly"},
        {L"C:\\", L"C:\\"},
        {L"\\\\server\\share\\Marrowly", L"\\\\server\\share\\Marrowly"},
        {L"Marrowly", nullptr},
        {L"Games\\Marrowly", nullptr},
        {L"C:Games", nullptr},
        {L"\\Games", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        CString out;
        BOOL ok = CInstallFolders::MakeAbsolute(c.typed, out);
        EXPECT_EQ(ok, c.absolute != nullptr) << c.typed;
        // The output is compared only for accepted input; for refused input, only the return value
        // is checked.
        if (ok && c.absolute) {
            EXPECT_STREQ((LPCTSTR)out, c.absolute) << c.typed;
        }
    }
}

}  // namespace
