#pragma once

#include "utils/xlsx/xlsx_writer.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace vantrel {

class FileLayer;

// One picked photo as the extraction sees it: a project's pick or a photo
// of the pick tool. `member` and `memberId` name the member project of a
// group's pick.
struct ExtractionPick
{
    QString name;
    std::optional<QString> tags;
    std::optional<QString> remark;
    QString member;
    qint64 memberId = 0;
};

// Names of picked files. An extracted file that carries its photo's marks
// is named stem + "_『tags』" + "_「remark」" + "." + extension; the pieces
// in brackets come off again with `strip`.
class PickNames
{
public:
    // The text after the last "/".
    static QString fileName(const QString &path);
    // The file name without its last "." and what follows ("a.jpg.jpg" gives "a.jpg").
    static QString baseName(const QString &nameOrPath);
    // The group's stem: every "." + extension removed ("a.jpg.jpg" gives "a").
    static QString groupStem(const QString &nameOrPath);
    // 1 JPG ("jpg", "jpeg", "png"), 2 RAW; the extension in either case.
    static bool isKind(const QString &fileName, int desType);
    // Only CJK ideographs, ASCII letters, digits, "，", "," and "。" stay.
    static QString cleanMark(const QString &text);
    // Only CJK ideographs, ASCII letters, digits, "_", "-" and "." stay.
    static QString cleanTitle(const QString &title);
    // A member's title as one folder name: no "/", "\" or control
    // characters, at most 255 bytes; "", "." and ".." give the id.
    static QString memberFolder(const QString &title, qint64 id);
    // The marked name and what of the marks it could not hold.
    struct Marked
    {
        QString name;
        QStringList leftOutTags; // whole tags, in their order
        bool leftOutRemark = false;
        // "文件名过长，未写入备注" and the like; empty when nothing was left out.
        QString note() const;
    };
    // The marked name, at most 255 bytes. A mark is never cut inside: when
    // the name would be longer, the remark is left out whole, then the
    // tags from the last one on, each whole; what was left out is told.
    static Marked composeMarked(const QString &fileName, const std::optional<QString> &tags,
                                const std::optional<QString> &remark);
    static QString compose(const QString &fileName, const std::optional<QString> &tags,
                           const std::optional<QString> &remark);
    // The library file's name back from a marked one.
    static QString strip(const QString &name);
    // "已分片" and every "已分片-…": folders that extractions made.
    static bool isOutputFolder(const QString &folderName);
    // desPath + "/已分片", with "-" + the cleaned title when there is one.
    static QString outputRoot(const QString &desPath, const std::optional<QString> &title);
};

// Finding the picked files in a library. Blocking; run it in a worker.
struct LibraryScanOptions
{
    QString srcPath;
    QStringList names;
    int desType = 2;
    // The group's rules: the folder and its direct sub-folders only, links
    // followed, group stems. Else the whole tree (folder links not
    // followed), base names, hidden names left out.
    bool group = false;
    // Left out of the search besides every "已分片" folder.
    QString outputRoot;
};

struct LibraryScan
{
    QStringList matches;    // paths relative to srcPath, sorted
    QStringList unmatched;  // names without any match, in list order
    QStringList unreadable; // folders that could not be listed
};

struct ExtractionTask
{
    QString source; // full path
    QString folder; // the target folder, under the output root
    QString name;   // the wished-for file name
    QString note;   // what of the marks the name could not hold, told once it is written
};

struct ExtractionPlan
{
    QList<ExtractionTask> tasks;
    bool move = false;
    QString root;
    // Written into root as "标记与备注.xlsx" after the files, when not empty.
    QList<XlsxSheet> sheet;
};

struct ExtractionReport
{
    int done = 0;       // files now in the output: written, kept or their own target
    int written = 0;
    int same = 0;       // a file with the same bytes was there already
    int total = 0;
    int removed = 0;    // sources moved or removed after their copies
    QStringList failures; // files not extracted, "name：why"
    QStringList notes;    // done, but not as asked ("name：why"), and the sheet's failure
    bool cancelled = false;
    bool sheetFailed = false;
    QString root;
};

class PickExtraction
{
public:
    static LibraryScan scan(const LibraryScanOptions &options);

    // The group's run: a task per pick that resolves to a file; a member's
    // own folder in the library comes first. With `distinct`, one folder
    // per member; marks only when `marks` (copying).
    static ExtractionPlan planGroup(const QList<ExtractionPick> &picks, const QStringList &matches,
                                    const QString &srcPath, const QString &root, bool distinct, bool marks, bool move,
                                    bool sheet);
    // The tool's run: a task per matched file, named by the first photo of
    // the same base name whose marks are not blank.
    static ExtractionPlan planTool(const QList<ExtractionPick> &photos, const QStringList &matches,
                                   const QString &srcPath, const QString &root, bool marks, bool move, bool sheet);

    // Runs a plan, one file after another; checks `cancel` between files.
    static ExtractionReport run(const ExtractionPlan &plan, FileLayer &layer, const std::atomic_bool &cancel,
                                const std::function<void(int done)> &progress);
};

// A run in a worker that belongs to no screen: it ends on its own, also
// when the dialog that started it is gone, and deletes itself after
// `finished` unless kept. The application's quit stops it between files.
class ExtractionRun : public QObject
{
    Q_OBJECT
public:
    // `layer` must outlive the run (the system's when null).
    static ExtractionRun *start(ExtractionPlan plan, FileLayer *layer = nullptr);
    ~ExtractionRun() override;

    const ExtractionReport &report() const { return _report; }
    int total() const { return _total; }
    bool isRunning() const { return _running; }
    // Stops before the next file; stopForQuit also waits for the current one.
    void requestStop();
    void stopForQuit();

signals:
    void progress(int done, int total);
    void finished();

private:
    ExtractionRun() = default;
    struct Shared;
    std::shared_ptr<Shared> _shared;
    ExtractionReport _report;
    int _total = 0;
    bool _running = false;
};

} // namespace vantrel
