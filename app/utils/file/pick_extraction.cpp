/*
 * Finds the library files that belong to a list of picked names, plans a target folder and name
 * for each, and copies or moves them. `scan` gives relative paths, a planner turns them into
 * tasks, and `PickExtraction::run` carries the tasks out one by one through a SafeFileWriter. Scan
 * and planner have to agree on the stem: a group scan and `planGroup` use `groupStem`, the other
 * scan and `planTool` use `baseName`. ExtractionRun puts the run into a worker; the two sides
 * share a cancel flag, and progress is posted back to the object's own thread.
 */
#include "utils/file/pick_extraction.h"

#include "platform/background_work.h"
#include "utils/file/file_failure.h"
#include "utils/file/safe_file_writer.h"
#include "utils/file/file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

namespace vantrel {

namespace {

constexpr int kPickMaxNameBytes = 255;

const QStringList &pickJpgKinds()
{
    static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
    return kinds;
}

const QStringList &pickRawKinds()
{
    // The spellings are mixed in case, and `isKind` copes by looking up both the lower and the
    // upper form of an extension.
    static const QStringList kinds = QStringLiteral("3FR ARI ARW SRF SR2 bay crw cr2 cr3 cap iiq eip dcs dcr drf k25 kdc DNG "
                                                    "ERF FFF MEF MOS MRW NEF ORF PEF PTX PXN R3D raf raw raw rwz srw X3F rw2")
                                         .split(QLatin1Char(' '));
    return kinds;
}

bool pickIsIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
}

bool pickIsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// `keep` is a plain function pointer, so the lambdas passed in can't capture anything.
QString pickKeepOnly(const QString &text, bool (*keep)(QChar))
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (keep(c))
            out.append(c);
    return out;
}

qsizetype pickUtf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

// Absent, empty and whitespace-only marks are treated alike.
bool pickIsBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// The slash is part of the test, so "/lib2/a" is not taken for something inside "/lib". A path
// outside the root comes back unchanged.
QString pickRelativeTo(const QString &root, const QString &path)
{
    return path.startsWith(root + QLatin1Char('/')) ? path.mid(root.size() + 1) : path;
}

// Both sides are cleaned first, so a ".." in the path is resolved before the comparison. The root
// itself counts as under it.
bool pickIsUnder(const QString &root, const QString &path)
{
    const QString r = QDir::cleanPath(root);
    const QString p = QDir::cleanPath(path);
    return p == r || p.startsWith(r + QLatin1Char('/'));
}

} // namespace

QString PickNames::fileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString PickNames::baseName(const QString &nameOrPath)
{
    const QString name = fileName(nameOrPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Removes each occurrence of the last extension, matching its case: "a.jpg.jpg" gives "a", but
// "a.JPG.jpg" gives "a.JPG". A picked name and a library file are paired when this result is equal
// for both, so "a.jpg" finds "a.NEF".
QString PickNames::groupStem(const QString &nameOrPath)
{
    QString name = fileName(nameOrPath);
    const qsizetype dot = nameOrPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    name.remove(QLatin1Char('.') + nameOrPath.mid(dot + 1));
    return name;
}

bool PickNames::isKind(const QString &fileName, int desType)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot is looked up whole, so a file called just "jpg" counts as a JPG. A
    // `desType` other than 1 selects the RAW list.
    const QString ext = dot < 0 ? fileName : fileName.mid(dot + 1);
    const QStringList &kinds = desType == 1 ? pickJpgKinds() : pickRawKinds();
    // "Nef" is found through its upper form "NEF", and "Cr2" through its lower form "cr2".
    return kinds.contains(ext.toLower()) || kinds.contains(ext.toUpper());
}

QString PickNames::cleanMark(const QString &text)
{
    return pickKeepOnly(text, [](QChar c) {
        // The two code points are the full-width comma and the ideographic full stop. The brackets
        // that frame a mark are not in the set, so mark text can't close its own frame early,
        // which `strip` relies on.
        return pickIsIdeograph(c) || pickIsAsciiAlnum(c) || c == QChar(0xFF0C) || c == QLatin1Char(',') || c == QChar(0x3002);
    });
}

QString PickNames::cleanTitle(const QString &title)
{
    return pickKeepOnly(title, [](QChar c) {
        return pickIsIdeograph(c) || pickIsAsciiAlnum(c) || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
}

// Uses `FileNames::fit` with the id as fallback, so a title that cleans to nothing still gives a
// folder name that tells members apart.
QString PickNames::memberFolder(const QString &title, qint64 id)
{
    return FileNames::fit(title, {}, QString::number(id));
}

QString PickNames::Marked::note() const
{
    QStringList parts;
    if (!leftOutTags.isEmpty())
        parts << QStringLiteral("标签『") + leftOutTags.join(QLatin1Char(',')) + QStringLiteral("』");
    if (leftOutRemark)
        parts << QStringLiteral("备注");
    if (parts.isEmpty())
        return {};
    return QStringLiteral("文件名过长，未写入") + parts.join(QStringLiteral("和"));
}

// Tries the full name first and shrinks it only when it is over the limit. The limit counts UTF-8
// bytes: the frame around the tags alone takes 7, one for the underscore and 3 for each bracket,
// and an ideograph in a tag takes 3 more.
PickNames::Marked PickNames::composeMarked(const QString &fileName, const std::optional<QString> &tags,
                                           const std::optional<QString> &remark)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    // The extension keeps its dot, so base + ext gives back the file name and a name without a dot
    // works the same way.
    const QString ext = dot < 0 ? QString() : fileName.mid(dot);
    const bool hasTags = !pickIsBlank(tags), hasRemark = !pickIsBlank(remark);
    if (!hasTags && !hasRemark)
        return {fileName, {}, false};
    const QString tagText = hasTags ? cleanMark(*tags) : QString();
    const QString remarkText = hasRemark ? cleanMark(*remark) : QString();
    const auto tagPart = [](const QString &text) { return QStringLiteral("_『") + text + QStringLiteral("』"); };
    const QString remarkPart = hasRemark ? QStringLiteral("_「") + remarkText + QStringLiteral("」") : QString();
    const auto fitsName = [](const QString &name) { return pickUtf8Bytes(name) <= kPickMaxNameBytes; };

    const QString whole = base + (hasTags ? tagPart(tagText) : QString()) + remarkPart + ext;
    if (fitsName(whole))
        return {whole, {}, false};
    // From here on the remark is already given up, which is why it is marked as left out before
    // any tag is.
    Marked marked{fileName, {}, hasRemark};
    if (!hasTags)
        return marked;
    // The tags as the name lists them, each whole: the cleaned text split
    // at its commas.
    static const QRegularExpression commas(QStringLiteral("[,，]"));
    // Empty pieces are skipped, so "a,,b" counts as two tags and not three.
    const QStringList pieces = tagText.split(commas, Qt::SkipEmptyParts);
    // Counts down from all tags to none. With pieces a, b, c and room for two, the name carries
    // "a,b" and `leftOutTags` holds c.
    for (qsizetype kept = pieces.size(); kept >= 0; --kept) {
        const QString name = kept > 0 ? base + tagPart(pieces.first(kept).join(QLatin1Char(','))) + ext : fileName;
        // At zero tags the plain file name is accepted without a length test, so the loop ends
        // with a name set in each case.
        if (fitsName(name) || kept == 0) {
            marked.name = name;
            marked.leftOutTags = pieces.mid(kept);
            break;
        }
    }
    return marked;
}

QString PickNames::compose(const QString &fileName, const std::optional<QString> &tags, const std::optional<QString> &remark)
{
    return composeMarked(fileName, tags, remark).name;
}

QString PickNames::strip(const QString &name)
{
    // One match is an underscore, an opening bracket, text without a closing bracket, and a
    // closing bracket. "IMG_1_『a』_「b」.jpg" loses two matches and becomes "IMG_1.jpg"; the
    // underscore in "IMG_1" stays because no bracket follows it.
    static const QRegularExpression marks(QStringLiteral("_([『「][^』」]*[』」])"));
    return QString(name).remove(marks);
}

// Has to accept the names `outputRoot` makes, or a later scan of the same library would find
// earlier extractions again.
bool PickNames::isOutputFolder(const QString &folderName)
{
    return folderName == QStringLiteral("已分片") || folderName.startsWith(QStringLiteral("已分片-"));
}

QString PickNames::outputRoot(const QString &desPath, const std::optional<QString> &title)
{
    if (!title)
        return desPath + QStringLiteral("/已分片");
    // `cleanTitle` drops slashes, so the title can't add a folder level. The prefix is inside the
    // stem given to `fit`, so prefix and title are cut together to the byte limit.
    return desPath + QLatin1Char('/') + FileNames::fit(QStringLiteral("已分片-") + cleanTitle(*title));
}

LibraryScan PickExtraction::scan(const LibraryScanOptions &options)
{
    LibraryScan result;
    // One stem function is used for the wanted names, the files found and the unmatched list.
    // Mixing the two would report matched names as unmatched.
    const auto stemOf = options.group ? &PickNames::groupStem : &PickNames::baseName;
    QSet<QString> stems;
    for (const QString &name : options.names)
        stems.insert(stemOf(name));
    const QString excluded = options.outputRoot.isEmpty() ? QString() : QDir::cleanPath(options.outputRoot);
    const auto skipFolder = [&](const QFileInfo &info) {
        return PickNames::isOutputFolder(info.fileName())
            || (!excluded.isEmpty() && QDir::cleanPath(info.absoluteFilePath()) == excluded);
    };
    // Collects a file when both its kind and its stem fit. A name starting with a dot is turned
    // away for the tree scan, while the group scan accepts it.
    const auto test = [&](const QFileInfo &info) {
        const QString name = info.fileName();
        if (!options.group && name.startsWith(QLatin1Char('.')))
            return;
        if (PickNames::isKind(name, options.desType) && stems.contains(stemOf(name)))
            result.matches.append(pickRelativeTo(options.srcPath, info.filePath()));
    };
    // Hidden entries are listed in both modes; `test` and the folder walk leave them out where the
    // mode asks for it.
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QDir top(options.srcPath);
    if (!top.exists() || !top.isReadable()) {
        result.unreadable.append(options.srcPath);
    } else if (options.group) {
        for (const QFileInfo &entry : top.entryInfoList(filters, QDir::Name)) {
            if (!entry.isDir()) {
                test(entry);
                continue;
            }
            if (skipFolder(entry))
                continue;
            // One level down and no further: folders inside `sub` reach `test` as plain entries
            // and are not opened.
            QDir sub(entry.filePath());
            if (!sub.isReadable()) {
                result.unreadable.append(entry.filePath());
                continue;
            }
            for (const QFileInfo &inner : sub.entryInfoList(filters, QDir::Name))
                test(inner);
        }
    } else {
        // A queue instead of recursion: folders are taken from the front and their sub-folders
        // added at the back. Linked folders are not queued, so a link pointing to its own parent
        // can't keep the loop going.
        QList<QString> folders{options.srcPath};
        while (!folders.isEmpty()) {
            QDir dir(folders.takeFirst());
            if (!dir.isReadable()) {
                result.unreadable.append(dir.path());
                continue;
            }
            for (const QFileInfo &entry : dir.entryInfoList(filters, QDir::Name)) {
                if (entry.isDir()) {
                    if (!entry.isSymLink() && !skipFolder(entry) && !entry.fileName().startsWith(QLatin1Char('.')))
                        folders.append(entry.filePath());
                } else {
                    test(entry);
                }
            }
        }
    }
    // The planner for groups takes the first match that fits, so the sort also settles which of
    // "a.ARW" and "a.NEF" a pick gets.
    std::sort(result.matches.begin(), result.matches.end());
    QSet<QString> matched;
    for (const QString &match : result.matches)
        matched.insert(stemOf(match));
    for (const QString &name : options.names)
        if (!matched.contains(stemOf(name)))
            result.unmatched.append(name);
    return result;
}

namespace {

// Builds the table of marks with one header row. The member column comes first when asked for, and
// the running `column` shifts the others to the right.
XlsxSheet pickMarksSheet(const QList<ExtractionPick> &picks, bool withMember)
{
    XlsxSheet sheet;
    int column = 0;
    if (withMember)
        sheet.setText(0, column++, QStringLiteral("项目名"));
    sheet.setText(0, column++, QStringLiteral("文件名"));
    sheet.setText(0, column++, QStringLiteral("标记"));
    sheet.setText(0, column, QStringLiteral("备注"));
    int row = 1;
    for (const ExtractionPick &pick : picks) {
        // A pick gets a row when either mark is present, even as empty text. `row` moves on for
        // written picks alone, so skipped ones leave no gap.
        if (!pick.tags && !pick.remark)
            continue;
        column = 0;
        if (withMember)
            sheet.setText(row, column++, pick.member);
        sheet.setText(row, column++, pick.name);
        sheet.setText(row, column++, pick.tags.value_or(QString()));
        sheet.setText(row, column, pick.remark.value_or(QString()));
        ++row;
    }
    return sheet;
}

} // namespace

// Resolves each pick to at most one match, first in the member's own folder and then anywhere in
// the list. For member "Anna" and pick "IMG_1.jpg", "Anna/IMG_1.NEF" wins over "IMG_1.NEF". A pick
// without a match gets no task.
ExtractionPlan PickExtraction::planGroup(const QList<ExtractionPick> &picks, const QStringList &matches,
                                         const QString &srcPath, const QString &root, bool distinct, bool marks,
                                         bool move, bool sheet)
{
    ExtractionPlan plan;
    plan.move = move;
    plan.root = root;
    QHash<QString, QString> memberFolders;
    for (const ExtractionPick &pick : picks) {
        const QString stem = PickNames::groupStem(pick.name);
        QString entry;
        // Only a title that is a folder name as it stands names a folder of
        // the library (no "..", "/" or NUL).
        if (!pick.member.isEmpty() && PickNames::memberFolder(pick.member, pick.memberId) == pick.member
            && QFileInfo(srcPath + QLatin1Char('/') + pick.member).isDir()) {
            for (const QString &match : matches) {
                const qsizetype slash = match.indexOf(QLatin1Char('/'));
                // Compares the whole first path part, so member "Ann" does not take files from
                // "Anna". A match without a slash lies in the library's top folder and is skipped
                // here.
                if (slash > 0 && match.left(slash) == pick.member && PickNames::groupStem(match) == stem) {
                    entry = match;
                    break;
                }
            }
        }
        if (entry.isEmpty()) {
            for (const QString &match : matches)
                if (PickNames::groupStem(match) == stem) {
                    entry = match;
                    break;
                }
        }
        if (entry.isEmpty())
            continue;
        QString name = PickNames::fileName(entry);
        QString note;
        // Marks go into the names of copies; a moved file keeps its own name.
        if (marks && !move) {
            const PickNames::Marked marked = PickNames::composeMarked(name, pick.tags, pick.remark);
            name = marked.name;
            note = marked.note();
        }
        QString folder = root;
        if (distinct)
            folder += QLatin1Char('/') + PickNames::memberFolder(pick.member, pick.memberId);
        // A task whose folder would lie outside the output root is dropped.
        if (!pickIsUnder(root, folder))
            continue;
        plan.tasks.append({srcPath + QLatin1Char('/') + entry, folder, name, note});
    }
    if (sheet)
        plan.sheet.append(pickMarksSheet(picks, true));
    return plan;
}

ExtractionPlan PickExtraction::planTool(const QList<ExtractionPick> &photos, const QStringList &matches,
                                        const QString &srcPath, const QString &root, bool marks, bool move, bool sheet)
{
    ExtractionPlan plan;
    plan.move = move;
    plan.root = root;
    for (const QString &match : matches) {
        QString name = PickNames::fileName(match);
        QString note;
        if (marks && !move)
            for (const ExtractionPick &photo : photos)
                if (PickNames::baseName(photo.name) == PickNames::baseName(name)) {
                    const PickNames::Marked marked = PickNames::composeMarked(name, photo.tags, photo.remark);
                    name = marked.name;
                    note = marked.note();
                }
        plan.tasks.append({srcPath + QLatin1Char('/') + match, root, name, note});
    }
    if (sheet && !photos.isEmpty())
        plan.sheet.append(pickMarksSheet(photos, false));
    return plan;
}

ExtractionReport PickExtraction::run(const ExtractionPlan &plan, FileLayer &layer, const std::atomic_bool &cancel,
                                     const std::function<void(int)> &progress)
{
    ExtractionReport report;
    report.total = int(plan.tasks.size());
    report.root = plan.root;
    const SafeFileWriter writer(layer);
    // A moved source goes once, with its last task, and only when every
    // earlier task of it left a verified copy.
    QHash<QString, int> lastTask;
    // Later indexes overwrite earlier ones, which leaves the last task for each source. If tasks 0
    // and 3 share a source, task 0 copies it and task 3 may move it.
    for (int i = 0; i < plan.tasks.size(); ++i)
        lastTask[plan.tasks[i].source] = i;
    QSet<QString> failedSources;
    // `errno` is cleared before the call so that an old value can't be reported as the reason for
    // this failure.
    errno = 0;
    if (!layer.makeFolder(plan.root)) {
        // Nothing can be written: every file of the run is named with why.
        const FileFailure why = FileFailures::ofWrite(errno, plan.root);
        for (const ExtractionTask &task : plan.tasks)
            report.failures.append(FileFailures::line(PickNames::fileName(task.source), why));
        if (!plan.sheet.isEmpty()) {
            report.sheetFailed = true;
            report.notes.append(FileFailures::line(QStringLiteral("标记与备注.xlsx"), why));
        }
        return report;
    }
    for (int i = 0; i < plan.tasks.size(); ++i) {
        // Returning here also skips the table of marks; files already placed stay and are counted
        // in the report.
        if (cancel.load()) {
            report.cancelled = true;
            return report;
        }
        const ExtractionTask &task = plan.tasks[i];
        const QString label = PickNames::fileName(task.source);
        errno = 0;
        if (!layer.makeFolder(task.folder)) {
            report.failures.append(FileFailures::line(label, FileFailures::ofWrite(errno, task.folder)));
            // Remembering the source keeps its last task from moving the original away while one
            // of its copies is absent.
            failedSources.insert(task.source);
            continue;
        }
        const bool last = lastTask.value(task.source) == i;
        SafeFileWriter::Outcome outcome;
        // If an earlier task of this source failed, the last one copies as well and the original
        // stays in place.
        if (plan.move && last && !failedSources.contains(task.source))
            outcome = writer.move(task.source, task.folder, task.name);
        else
            outcome = writer.copy(task.source, task.folder, task.name);
        if (!outcome.ok()) {
            report.failures.append(FileFailures::line(label, outcome.failure));
            failedSources.insert(task.source);
        } else {
            ++report.done;
            report.written += outcome.result == SafeFileWriter::Result::written ? 1 : 0;
            report.same += outcome.result == SafeFileWriter::Result::sameBytes ? 1 : 0;
            // An outcome can succeed and still carry a message, for example when the copy was made
            // but the source could not be deleted.
            if (!outcome.error.isEmpty())
                report.notes.append(label + QStringLiteral("：") + outcome.error);
            if (!task.note.isEmpty())
                report.notes.append(label + QStringLiteral("：") + task.note);
            else if (plan.move && last && !failedSources.contains(task.source)
                     && outcome.result != SafeFileWriter::Result::self)
                ++report.removed;
        }
        // Tells why the original is still there although this last task itself succeeded.
        if (plan.move && last && failedSources.contains(task.source) && outcome.ok())
            report.notes.append(label + QStringLiteral("：有副本未写成，原文件已保留"));
        // Passes the count of successes, so a failed file repeats the previous number. A task
        // whose folder could not be made skips this call.
        if (progress)
            progress(report.done);
    }
    if (!plan.sheet.isEmpty()) {
        const XlsxWriter::Outcome written = XlsxWriter::write(plan.sheet, plan.root + QStringLiteral("/标记与备注.xlsx"));
        if (!written.ok) {
            report.sheetFailed = true;
            report.notes.append(QStringLiteral("标记与备注.xlsx：") + written.error);
        }
    }
    return report;
}

// Held by both the object and the worker's function, so the cancel flag exists for as long as
// either may read it.
struct ExtractionRun::Shared
{
    std::atomic_bool cancel{false};
    QFuture<ExtractionReport> future;
};

// The object is made on the heap without a parent and ends through `deleteLater` once the result
// has arrived. Receivers of `finished` that run directly can still read `report()`, but a pointer
// kept longer has to be guarded.
ExtractionRun *ExtractionRun::start(ExtractionPlan plan, FileLayer *layer)
{
    auto *run = new ExtractionRun;
    run->_shared = std::make_shared<Shared>();
    run->_total = int(plan.tasks.size());
    run->_running = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, run, &ExtractionRun::stopForQuit);
    FileLayer *use = layer ? layer : &FileLayer::system();
    const std::shared_ptr<Shared> shared = run->_shared;
    const int total = run->_total;
    shared->future = BackgroundWork::runFiles([shared, plan = std::move(plan), use, run, total] {
        return PickExtraction::run(plan, *use, shared->cancel, [run, total](int done) {
            // `run` is called in the worker, so the signal is queued to the thread of the object
            // and emitted there. The raw pointer stays valid because the destructor waits for the
            // worker.
            QMetaObject::invokeMethod(run, [run, done, total] { emit run->progress(done, total); }, Qt::QueuedConnection);
        });
    });
    BackgroundWork::whenReady(run, shared->future, [run](ExtractionReport report) {
        run->_report = std::move(report);
        run->_running = false;
        emit run->finished();
        run->deleteLater();
    });
    return run;
}

// Setting the flag first keeps the wait short, to about the file in progress. Without the wait the
// worker could post progress to an object that is gone.
ExtractionRun::~ExtractionRun()
{
    if (_shared) {
        _shared->cancel = true;
        _shared->future.waitForFinished();
    }
}

void ExtractionRun::requestStop()
{
    _shared->cancel = true;
}

// Blocks the calling thread until the current file is finished, so the application does not quit
// in the middle of a task.
void ExtractionRun::stopForQuit()
{
    _shared->cancel = true;
    _shared->future.waitForFinished();
}

} // namespace vantrel
