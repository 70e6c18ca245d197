/*
 * Runs restores against real library files and looks at what is left on disk. A restore copies the
 * chosen backup next to the library, records an intent, moves the old files aside and then puts
 * the copy in place; opening the library later reads a leftover intent and settles the state. Book
 * counts tell the two versions apart: three in the current library, two in the backup. Snapshots
 * of the folder's file names show that a refusal adds and removes nothing. The library must be
 * closed before a restore, so the tests close it first unless the refusal is the point.
 */
#include "store/backup/restore.h"

#include <gtest/gtest.h>

#include "store/backup/backup_files.h"
#include "store/backup/checks.h"
#include "store/backup/names.h"
#include "store/backup/recovery.h"
#include "store/ids.h"
#include "support/library_files.h"
#include "support/temp_dir.h"

namespace quenbar::backup {
namespace {

using namespace quenbar::testing;
namespace fs = std::filesystem;

// Fixed because the time becomes part of the set-aside file name. Scene::set_aside and the
// expected names below spell out the same number, so change them together.
constexpr int64_t restore_ms = 1700000000123;

// A library of three books with a backup of it taken when it held two.
struct Scene {
    // Must stay the first member: the initializers below call dir.file(), and members are built in
    // order of declaration.
    TempDir dir;
    std::string library = dir.file("Books/library.sqlite");
    std::string backups = dir.file("Backups");
    std::string backup;
    std::string set_aside = dir.file("Books/library.before-restore-1700000000123.sqlite");

    // Makes two books, backs them up with a time one minute before restore_ms, then adds the
    // third. The library closes when the constructor ends, which a restore needs.
    Scene() {
        auto open = store::open_library(library);
        add_books(*open, 2);
        backup = make_backup(*open, backups, restore_ms - 60000, true).made.at(0).path;
        add_books(*open, 1);
    }
    // Names of the files beside the library, compared before and after a call to reveal leftovers
    // or losses.
    std::set<std::string> books_folder() const { return names_in(fs::path(library).parent_path()); }
};

// Passes only for a CoreError with exactly this kind and message, so it serves Io failures as well
// as Refused. FAIL returns from this helper alone, and the calling test goes on.
void expect_refused(const std::function<void()>& call, CoreError::Kind kind, const std::string& message) {
    try {
        call();
        FAIL() << "expected: " << message;
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.message(), message);
    }
}

TEST(RestoreTest, ReplacesTheLibraryAndKeepsTheOldOne) {
    Scene scene;
    const auto report = restore_backup(scene.library, scene.backup, scene.backups, restore_ms);
    EXPECT_EQ(report.books, 2u);
    EXPECT_EQ(report.setAside, scene.set_aside);
    ASSERT_TRUE(report.safetyBackup);
    EXPECT_EQ(report.safetyBackup->kind, BackupKind::beforeRestore);
    // The safety backup is taken before the swap, so it holds the three books of the old library.
    EXPECT_EQ(book_count(report.safetyBackup->path), "3\n");
    EXPECT_EQ(fs::path(report.safetyBackup->path).filename(), backup_file_name(restore_ms, 1, BackupKind::beforeRestore));

    EXPECT_EQ(book_count(scene.library), "2\n");
    EXPECT_EQ(book_count(scene.set_aside), "3\n");
    // The exact set matters: no side file, intent or partial copy may remain after a finished
    // restore.
    EXPECT_EQ(scene.books_folder(),
              (std::set<std::string>{"library.sqlite", "library.before-restore-1700000000123.sqlite"}));
    auto reopened = store::open_library(scene.library);
    EXPECT_EQ(integrity(scene.library), "ok\n");
}

TEST(RestoreTest, RefusedWhileThisProcessHoldsTheLibraryOpen) {
    Scene scene;
    auto open = store::open_library(scene.library);
    // Taken after opening, because an open library may have side files of its own in the folder.
    const auto before = scene.books_folder();
    expect_refused([&] { restore_backup(scene.library, scene.backup, scene.backups, restore_ms); },
                   CoreError::Kind::Refused, "Close the library before you restore a backup.");
    EXPECT_EQ(scene.books_folder(), before);
    // Closing is the sole change before the same call succeeds, so the refusal came from the open
    // handle and not from the files.
    open.reset();
    EXPECT_EQ(restore_backup(scene.library, scene.backup, scene.backups, restore_ms).books, 2u);
}

// With no library at the target there is nothing to back up or set aside, so both report fields
// stay empty and the backups folder isn't even created.
TEST(RestoreTest, NewInstallGetsTheCopyAlone) {
    Scene scene;
    const std::string fresh = scene.dir.file("New/library.sqlite");
    const auto report = restore_backup(fresh, scene.backup, scene.dir.file("NewBackups"), restore_ms);
    EXPECT_FALSE(report.safetyBackup);
    EXPECT_FALSE(report.setAside);
    EXPECT_FALSE(exists(scene.dir.file("NewBackups")));
    EXPECT_EQ(names_in(scene.dir.file("New")), (std::set<std::string>{"library.sqlite"}));
    EXPECT_EQ(book_count(fresh), "2\n");
}

TEST(RestoreTest, RefusalsLeaveEverythingAsItWas) {
    Scene scene;
    const std::string newer = scene.dir.file("newer.sqlite");
    fs::copy_file(scene.backup, newer);
    // The file stays a valid backup apart from its raised user_version, so the version alone
    // causes the refusal.
    sqlite3_cli(newer, "PRAGMA user_version=11");
    // Named like a backup but holding plain text: the decision rests on the contents, not the
    // name.
    const std::string text = scene.dir.file("Quenbar backup 2025-03-09 14-05-07.sqlite");
    write_file(text, "just some words\n");

    const std::string refused = "This file isn't a Quenbar backup.";
    const std::tuple<std::string, CoreError::Kind, std::string> cases[] = {
        {scene.library, CoreError::Kind::Refused, refused},
        {text, CoreError::Kind::Refused, refused},
        {newer, CoreError::Kind::Refused,
         "This backup was made by a newer version of Quenbar. Update the app to restore it."},
        {scene.dir.file("missing.sqlite"), CoreError::Kind::Io,
         "The file couldn't be read or written (No such file or directory (os error 2))."},
    };
    const auto before = scene.books_folder();
    for (const auto& [chosen, kind, message] : cases) {
        expect_refused([&] { restore_backup(scene.library, chosen, scene.backups, restore_ms); }, kind, message);
        EXPECT_EQ(scene.books_folder(), before) << chosen;
    }
    // The comparisons in the loop cover names alone; this shows that the contents survived all
    // four refusals too.
    EXPECT_EQ(book_count(scene.library), "3\n");
}

TEST(RestoreTest, DamagedLibraryIsSetAsideWithoutSafetyBackup) {
    Scene scene;
    store::remove_database_files(scene.library);
    // A library that can't be read can't be backed up either. The restore still goes ahead, and
    // the old bytes are kept unchanged under the set-aside name.
    write_file(scene.library, "damaged");
    const auto report = restore_backup(scene.library, scene.backup, scene.backups, restore_ms);
    EXPECT_FALSE(report.safetyBackup);
    EXPECT_EQ(report.setAside, scene.set_aside);
    EXPECT_EQ(read_file(scene.set_aside), "damaged");
    EXPECT_EQ(book_count(scene.library), "2\n");
}

TEST(RestoreTest, SecondRestoreInTheSameMillisecondFindsTheNameTaken) {
    Scene scene;
    restore_backup(scene.library, scene.backup, scene.backups, restore_ms);
    const auto after_first = scene.books_folder();
    // The same restore_ms gives the same set-aside name, which the first restore has already used.
    // Overwriting it would destroy the only set-aside copy of the three-book library, so the
    // second call stops and leaves the folder as it was.
    expect_refused([&] { restore_backup(scene.library, scene.backup, scene.backups, restore_ms); },
                   CoreError::Kind::Io, "A file already exists at " + scene.set_aside + ".");
    EXPECT_EQ(scene.books_folder(), after_first);
    EXPECT_EQ(book_count(scene.library), "2\n");
}

// A restore cut short at each point where the disk holds a mixed state: the next
// open must find either the old or the restored library, whole, and no leftovers.
TEST(RestoreRecoveryTest, EveryInterruptionOpensAsOldOrRestored) {
    // Stops in the order the steps run. With only the intent written, nothing has moved, so three
    // books remain. With the old files set aside but no copy in place, recovery brings them back:
    // three again. Once the copy is in place, the restore stands: two.
    enum class Stop { AfterIntent, AfterSetAside, AfterCopyInPlace };
    const std::pair<Stop, std::string> cases[] = {
        {Stop::AfterIntent, "3\n"},
        {Stop::AfterSetAside, "3\n"},
        {Stop::AfterCopyInPlace, "2\n"},
    };
    for (const auto& [stop, books] : cases) {
        Scene scene;
        {
            // A WAL left behind by a reader, so a side file is set aside too.
            auto reader = open_read_only(scene.library);
            check_backup(*reader);
        }
        // One id ties the partial copy to the intent, so recovery can find the copy that belongs
        // to this restore.
        const std::string id = store::new_id();
        const std::string partial = partial_copy_path(scene.library, id);
        {
            // The scope closes the backup before any file is moved.
            auto backup = open_read_only(scene.backup);
            copy_library(*backup, partial);
        }
        std::optional<std::string> set_aside;
        const auto plan = plan_restore(scene.library, restore_ms, id, set_aside);
        // At least the main file and one side file must move, or the test would miss recovery of
        // several files.
        ASSERT_GE(plan.moves.size(), 2u);
        // The intent must be on disk before the first move; otherwise the next open couldn't tell
        // an interrupted restore from a missing library.
        write_restore_intent(plan);
        if (stop != Stop::AfterIntent) {
            std::error_code failure;
            // The result is the number of files moved. Anything below the plan's size would leave
            // a state other than the one under test.
            ASSERT_EQ(set_aside_old(plan, failure), plan.moves.size());
            ASSERT_FALSE(failure);
        }
        if (stop == Stop::AfterCopyInPlace) ASSERT_FALSE(put_copy_in_place(plan));

        // This open performs the recovery. Closing it again lets the checks below read a settled
        // file.
        auto reopened = store::open_library(scene.library);
        reopened.reset();
        EXPECT_EQ(book_count(scene.library), books);
        EXPECT_EQ(integrity(scene.library), "ok\n");
        const auto left = scene.books_folder();
        EXPECT_EQ(left.count("library.sqlite.restore-intent"), 0u);
        for (const auto& name : left) {
            // A name passes if it is the library's or starts with the set-aside prefix, so a
            // forgotten partial copy fails here.
            const bool known = name == "library.sqlite" || name.rfind("library.before-restore-", 0) == 0;
            EXPECT_TRUE(known) << name;
        }
        // A completed restore keeps the old library aside. A restore that was rolled back has
        // moved it back, so no set-aside file may exist.
        if (stop == Stop::AfterCopyInPlace) {
            EXPECT_EQ(book_count(scene.set_aside), "3\n");
        } else {
            EXPECT_FALSE(exists(scene.set_aside));
        }
    }
}

TEST(RestoreRecoveryTest, BadIntentOrDoubleCopiesRefuseTheOpenAndMoveNothing) {
    Scene scene;
    const std::string intent = intent_path(scene.library);
    // In turn: a path in place of the id, no id, no JSON, a fractional time, an id in capitals,
    // and text after the closing bracket. The strict format keeps a string such as
    // ../library.sqlite from being used as an id in a file name.
    for (const std::string text : {"[1700000000123,\"../library.sqlite\"]", "[1700000000123]", "not json",
                                   "[1.5,\"0190a3c2-7b1e-7c3d-9f00-1234567890ab\"]",
                                   "[1,\"0190A3C2-7B1E-7C3D-9F00-1234567890AB\"]",
                                   "[1,\"0190a3c2-7b1e-7c3d-9f00-1234567890ab\"] x"}) {
        write_file(intent, text);
        // Taken after the intent is written, so equality also means that the rejected intent stays
        // on disk.
        const auto before = scene.books_folder();
        expect_refused([&] { store::open_library(scene.library); }, CoreError::Kind::Refused,
                       "This file isn't a Quenbar backup.");
        EXPECT_EQ(scene.books_folder(), before) << text;
    }

    // The old library and its set-aside twin both exist while the copy is still there.
    const std::string id = "0190a3c2-7b1e-7c3d-9f00-1234567890ab";
    // Spaces between the parts are accepted, so the error below comes from the files and not from
    // the format.
    write_file(intent, " [ 1700000000123 , \"" + id + "\" ] ");
    write_file(partial_copy_path(scene.library, id), "copy");
    write_file(scene.set_aside, "old");
    // A side file beside the set-aside library must stay put as well, with its contents intact.
    write_file(scene.set_aside + "-wal", "old log");
    const auto before = scene.books_folder();
    expect_refused([&] { recover_restore(scene.library); }, CoreError::Kind::Io,
                   "Both restore copies exist. Your library files have been preserved.");
    EXPECT_EQ(scene.books_folder(), before);
    EXPECT_EQ(read_file(scene.set_aside + "-wal"), "old log");
}

TEST(RestoreIntentTest, WrittenCompactAndReadBack) {
    const RestoreIntent intent{1700000000123, "0190a3c2-7b1e-7c3d-9f00-1234567890ab"};
    const std::string text = format_intent(intent);
    EXPECT_EQ(text, "[1700000000123,\"0190a3c2-7b1e-7c3d-9f00-1234567890ab\"]");
    // One bracket, 13 digits, a comma, 36 id characters in two quotes and one bracket: 1 + 13 + 1
    // + 38 + 1 = 54.
    EXPECT_EQ(text.size(), 54u);
    const auto back = parse_intent(text);
    EXPECT_EQ(back.ms, intent.ms);
    EXPECT_EQ(back.id, intent.id);
    // A negative time is valid; just the fraction in the test above is refused.
    EXPECT_EQ(parse_intent("[-5,\"" + intent.id + "\"]").ms, -5);
}

}  // namespace
}  // namespace quenbar::backup
