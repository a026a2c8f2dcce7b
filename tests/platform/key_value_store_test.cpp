/*
 * Exercises KeyValueStore against real files: entries go in with setValue(), out to disk with
 * save(), and a second store on the same path loads them to show what survived. Failed saves are
 * provoked with a blocked folder, a full or read-only disk and a read-only folder, and must leave
 * memory and the old file intact. Damaged files are written by hand; load() then answers false,
 * keeps what it can read and sets the damaged file aside under a new name. Each test has its own
 * temporary folder, so the stores of different tests never meet.
 */
#include "platform/key_value_store.h"

#include "main/store_notices.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace test = vantrel::test;
using vantrel::KeyValueStore;
using vantrel::StoredKeys;
using Json = nlohmann::ordered_json;

namespace {

class KeyValueStoreTest : public ::testing::Test
{
protected:
    // The "data" folder doesn't exist when a test starts. Either save() has to create it or
    // writeFile() does, and FailedSaveKeepsEntriesInMemory puts a plain file in its place.
    QString path() const { return _dir.filePath(QStringLiteral("data/store.json")); }

    // Replaces whatever the store's file held. The bytes are flushed when the QFile goes out of
    // scope, so a load() after this call sees all of them.
    void writeFile(const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that can't be opened reads as empty, the same as a file of no bytes. Where the
    // difference matters, the tests also check that the file exists or is listed.
    static QByteArray readFile(const QString &filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The damaged files set aside beside the store, oldest name first.
    QStringList keptAside() const
    {
        const QDir folder(QFileInfo(path()).absolutePath());
        QStringList found = folder.entryList({QStringLiteral("store.json.broken-*")}, QDir::Files, QDir::Name);
        for (QString &name : found)
            name = folder.filePath(name);
        // Full paths, so that they can be compared directly with what brokenFile() answers.
        return found;
    }

    QTemporaryDir _dir;
};

TEST_F(KeyValueStoreTest, SavedEntriesComeBackWithTheirTypesAndOrder)
{
    KeyValueStore store(path());
    ASSERT_TRUE(store.load()); // no file yet: an empty store
    store.setValue(StoredKeys::photog, Json{{"id", 12}, {"name", "小林影像"}, {"tags", {1, 2}}});
    store.setValue(StoredKeys::taskNumSaveTime, 5);
    store.setValue(StoredKeys::readNoticeIds, 0.75);
    store.setValue(StoredKeys::isHomeDrawerOpen, true);
    store.setValue(StoredKeys::lastLoginMobileNum, "13800000000");
    store.setValue(StoredKeys::versionName, "a \"quoted\"\nvalue");
    ASSERT_TRUE(store.save()); // creates the missing folder
    EXPECT_FALSE(store.hasUnsavedChanges());

    KeyValueStore again(path());
    ASSERT_TRUE(again.load());
    // Compares the lists in order, so entries that came back sorted by name would fail here.
    EXPECT_EQ(again.keys(), store.keys());
    EXPECT_EQ(again.value(StoredKeys::photog), store.value(StoredKeys::photog));
    // Checked apart from the value because nlohmann::json compares numbers across types: 5 and 5.0
    // are equal, and an equality check would miss an integer that came back as a float.
    EXPECT_TRUE(again.value(StoredKeys::taskNumSaveTime).is_number_integer());
    EXPECT_TRUE(again.value(StoredKeys::readNoticeIds).is_number_float());
    EXPECT_EQ(again.value(StoredKeys::isHomeDrawerOpen), true);
    EXPECT_EQ(again.stringValue(StoredKeys::lastLoginMobileNum), QStringLiteral("13800000000"));
    EXPECT_EQ(again.stringValue(StoredKeys::versionName), QStringLiteral("a \"quoted\"\nvalue"));
    EXPECT_EQ(again.value(StoredKeys::photog)["name"], "小林影像");
}

TEST_F(KeyValueStoreTest, ReadsAnswerFallbacksForAbsentOrOtherTypes)
{
    KeyValueStore store(path());
    store.setValue(StoredKeys::version, 3);
    EXPECT_TRUE(store.value(StoredKeys::arch).is_null());
    EXPECT_FALSE(store.contains(StoredKeys::arch));
    EXPECT_EQ(store.stringValue(StoredKeys::arch, QStringLiteral("x")), QStringLiteral("x"));
    // The entry exists but holds the number 3. It is not turned into the text "3"; the caller gets
    // its fallback, as for an absent key.
    EXPECT_EQ(store.stringValue(StoredKeys::version, QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(KeyValueStoreTest, ChangedFiresOnRealChangesOnly)
{
    KeyValueStore store(path());
    QSignalSpy spy(&store, &KeyValueStore::changed);
    store.setValue(StoredKeys::platform, 1);
    store.setValue(StoredKeys::platform, 1);
    store.setValue(StoredKeys::platform, 2);
    store.remove(StoredKeys::arch);
    store.remove(StoredKeys::platform);
    // Three of the five calls change something: setting 1, setting 2 and removing the entry.
    // Setting 1 again and removing a key that was never there stay silent.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("platform"));
}

TEST_F(KeyValueStoreTest, SaveLeavesOnlyTheFinishedFile)
{
    KeyValueStore store(path());
    store.setValue(StoredKeys::platform, 1);
    ASSERT_TRUE(store.save());
    store.setValue(StoredKeys::platform, 2);
    ASSERT_TRUE(store.save());
    const QDir folder(QFileInfo(path()).absolutePath());
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // be noticed.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("store.json")});
    EXPECT_EQ(Json::parse(readFile(path()).toStdString()), Json({{"platform", 2}}));
}

TEST_F(KeyValueStoreTest, FailedSaveKeepsEntriesInMemory)
{
    // The folder can't be made: a file stands where it should be.
    QFile blocker(_dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KeyValueStore store(path());
    QSignalSpy failed(&store, &KeyValueStore::saveFailed);
    store.setValue(StoredKeys::platform, 1);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.value(StoredKeys::platform), 1);
    ASSERT_EQ(failed.count(), 1);
    // The signal's first argument is an error number, which StoreNotices turns into the title the
    // user reads. Here it must name the folder that can't be created, not a general write failure.
    EXPECT_EQ(vantrel::StoreNotices::saveFailedTitle(failed.at(0).at(0).toInt(), QFileInfo(path()).absolutePath()),
              QStringLiteral("设置无法保存：数据文件夹无法创建"));
}

// A store whose writes fail: the file it had stays byte for byte, nothing
// half-written is left beside it, every failed save is signalled with the
// system's reason (the notice tells it once), and the entries live on in
// memory until a save succeeds.
TEST_F(KeyValueStoreTest, FailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    struct Row
    {
        const char *name;
        // Makes the store at `file` fail its writes; false when this
        // machine can't (told as skipped).
        std::function<bool(const QString &file)> breakIt;
        const char *title;
    };
    // Declared before the rows because their functions capture it by reference; the loop puts a
    // new disk in it before calling breakIt.
    std::unique_ptr<test::SmallDisk> disk;
    // Filled by the read-only folder row alone. Further down, a non-empty value means that the
    // cause of the failure can be undone and recovery tested.
    QString readOnlyFolder;
    const Row rows[] = {
        {"full disk",
         [&](const QString &) {
             disk->fill();
             return true;
         },
         "设置无法保存：磁盘空间不足"},
        {"read-only disk", [&](const QString &) { return disk->makeReadOnly(); }, "设置无法保存：数据文件夹无法写入"},
        {"read-only folder",
         [&](const QString &file) {
             readOnlyFolder = QFileInfo(file).absolutePath();
             QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             // Root writes into any folder.
             return !QFileInfo(readOnlyFolder).isWritable();
         },
         "设置无法保存：数据文件夹无法写入"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row's name decides where its store lives: names ending in "disk" use the mounted
        // small disk, and "read-only folder" uses an ordinary temporary folder. Renaming a row can
        // therefore change its setup.
        const bool onDisk = QByteArray(row.name).endsWith("disk");
        disk = std::make_unique<test::SmallDisk>(256 * 1024);
        if (onDisk && !disk->ok()) {
            std::cout << "[ SKIPPED  ] " << row.name << ": mounting a small disk needs root\n";
            continue;
        }
        QTemporaryDir own;
        const QString folder = (onDisk ? disk->path() : own.path()) + QStringLiteral("/data");
        const QString file = folder + QStringLiteral("/store.json");
        KeyValueStore store(file);
        store.setValue(StoredKeys::lastLoginMobileNum, "13800000000");
        // A good save comes before the fault, so there is an old file whose bytes can be compared
        // after the failed saves.
        ASSERT_TRUE(store.save());
        const QByteArray before = readFile(file);
        if (!row.breakIt(file)) {
            // Gives the write permission back before skipping, since the temporary folder can't
            // delete the file inside "data" without it.
            QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
            std::cout << "[ SKIPPED  ] " << row.name << ": this process may write anyway\n";
            continue;
        }

        QSignalSpy failed(&store, &KeyValueStore::saveFailed);
        // A few hundred bytes, as the store holds: they wait in the file's
        // buffer, and only writing the buffer out meets the full disk.
        store.setValue(StoredKeys::photog, Json{{"intro", std::string(300, 'x')}});
        EXPECT_FALSE(store.save());
        store.setValue(StoredKeys::isHomeDrawerOpen, true);
        EXPECT_FALSE(store.save());
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("store.json")});
        // One signal for each failed save, the second included, though the store was already
        // failing by then.
        ASSERT_EQ(failed.count(), 2);
        EXPECT_EQ(vantrel::StoreNotices::saveFailedTitle(failed.at(0).at(0).toInt(), folder), QString::fromUtf8(row.title));
        EXPECT_TRUE(store.isFailing());
        EXPECT_TRUE(store.hasUnsavedChanges());
        EXPECT_EQ(store.value(StoredKeys::isHomeDrawerOpen), true);

        if (!readOnlyFolder.isEmpty()) {
            // Writable again: the next save keeps everything and says so.
            QFile::setPermissions(readOnlyFolder, QFile::permissions(readOnlyFolder) | QFileDevice::WriteOwner);
            // Watches only from here on, so the single signal counted belongs to the first save
            // that succeeds after the failures.
            QSignalSpy recovered(&store, &KeyValueStore::saveRecovered);
            EXPECT_TRUE(store.save());
            EXPECT_EQ(recovered.count(), 1);
            KeyValueStore again(file);
            ASSERT_TRUE(again.load());
            EXPECT_EQ(again.value(StoredKeys::isHomeDrawerOpen), true);
            readOnlyFolder.clear();
        }
        disk.reset();
    }
}

// nlohmann::json by default throws when it writes out a string that isn't valid UTF-8, so one bad
// text could block the saving of all entries. Only the leading "ab" is checked, which leaves open
// what stands in for the two bad bytes; the version entry shows that its neighbour was saved as
// well.
TEST_F(KeyValueStoreTest, TextThatIsNotUtf8IsSavedReplacedInsteadOfFailing)
{
    KeyValueStore store(path());
    store.setValue(StoredKeys::versionName, std::string("ab\xff\xfe"));
    store.setValue(StoredKeys::version, 7);
    ASSERT_TRUE(store.save());
    KeyValueStore again(path());
    ASSERT_TRUE(again.load());
    EXPECT_TRUE(again.stringValue(StoredKeys::versionName).startsWith(QStringLiteral("ab")));
    EXPECT_EQ(again.value(StoredKeys::version), 7);
}

struct CorruptCase
{
    const char *name;
    QByteArray content;
};

void PrintTo(const CorruptCase &c, std::ostream *os) { *os << c.name; }

class KeyValueStoreCorruptTest : public KeyValueStoreTest,
                                 public ::testing::WithParamInterface<CorruptCase>
{
};

// Goes through the damage twice on one path. The first load sets the file aside and the store goes
// on to save a sound one; then that file is damaged too, and both kept copies must exist side by
// side with their own contents.
TEST_P(KeyValueStoreCorruptTest, StartsEmptyAndKeepsTheDamagedFileAside)
{
    writeFile(GetParam().content);
    KeyValueStore store(path());
    EXPECT_FALSE(store.load());
    EXPECT_TRUE(store.keys().isEmpty());
    ASSERT_EQ(keptAside().size(), 1);
    EXPECT_EQ(store.brokenFile(), keptAside().at(0));
    EXPECT_EQ(readFile(store.brokenFile()), GetParam().content);
    // The damaged file was moved, not copied, so the path is free for the next save.
    EXPECT_FALSE(QFile::exists(path()));

    // The store works on: the next save writes a sound file.
    store.setValue(StoredKeys::platform, 1);
    ASSERT_TRUE(store.save());
    KeyValueStore again(path());
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.value(StoredKeys::platform), 1);

    // Damaged again (in the same second): the first kept file stays as it
    // was and the second gets a name of its own.
    writeFile(GetParam().content + "#");
    KeyValueStore third(path());
    EXPECT_FALSE(third.load());
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 2);
    // The first store still remembers the name of its own kept file. The "#" added to the second
    // content tells the two apart, so an overwritten first copy would show here.
    EXPECT_EQ(readFile(store.brokenFile()), GetParam().content);
    EXPECT_NE(third.brokenFile(), store.brokenFile());
    EXPECT_EQ(readFile(third.brokenFile()), GetParam().content + "#");
}

// The binary row passes its length, 3 bytes and 7 letters making 10, because QByteArray would
// otherwise stop at the leading zero byte. A file of no bytes counts as damaged, unlike a missing
// file, which loads as an empty store. "[1, 2, 3]" is valid JSON but has no keys to offer.
INSTANTIATE_TEST_SUITE_P(
    Files, KeyValueStoreCorruptTest,
    ::testing::Values(CorruptCase{"Binary", QByteArray("\x00\xff\x13garbage", 10)},
                      CorruptCase{"Empty", QByteArray()},
                      CorruptCase{"NotAnObject", QByteArray("[1, 2, 3]")},
                      CorruptCase{"Truncated", QByteArray("{\"a\": 1, \"b\": ")},
                      CorruptCase{"CutInTheMiddleOfALine", QByteArray("{\n\"photog\":{\"id\":12,\"na")},
                      CorruptCase{"InvalidUtf8", QByteArray("{\"a\": \"\xff\xfe\"}")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, UnreadableEntryIsDroppedAndTheOthersKept)
{
    KeyValueStore store(path());
    store.setValue(StoredKeys::lastLoginMobileNum, "one");
    store.setValue(StoredKeys::photog, Json{{"id", 1}});
    store.setValue(StoredKeys::lastLoginType, 3);
    ASSERT_TRUE(store.save());

    // Damage the middle entry only.
    QByteArray content = readFile(path());
    const int at = content.indexOf("\"photog\"");
    ASSERT_GE(at, 0);
    // The quoted key takes 8 characters and the colon one more, so at + 10 falls inside the
    // entry's value. Four bytes replace four, which leaves the entries before and after it as they
    // were.
    content.replace(at + 10, 4, "\x01{{{");
    writeFile(content);

    KeyValueStore again(path());
    // False says that the file was damaged, not that nothing was read: two of the three entries
    // are still there, in their old order.
    EXPECT_FALSE(again.load());
    EXPECT_EQ(again.keys(), (QStringList{QStringLiteral("lastLoginMobileNum"), QStringLiteral("lastLoginType")}));
    EXPECT_EQ(again.stringValue(StoredKeys::lastLoginMobileNum), QStringLiteral("one"));
    EXPECT_EQ(again.value(StoredKeys::lastLoginType), 3);
    ASSERT_EQ(keptAside().size(), 1);
    // The copy set aside is the whole damaged file, including the entries that could be read, so
    // the dropped one can still be looked up there.
    EXPECT_EQ(readFile(keptAside().at(0)), content);
    // What was read is written back in a sound form at the next save.
    EXPECT_TRUE(again.hasUnsavedChanges());
}

} // namespace
