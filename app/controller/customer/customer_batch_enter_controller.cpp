/*
 * Takes customers from a spreadsheet into the register in two stages that share _status, _rows and
 * each row's mark. The pre-check reads the file on a worker thread, has the backend judge the rows
 * and keeps the matched result. The import then walks the passed rows, sending one create at a
 * time and settling it before the next. _status admits one stage at a time. A pre-check overtaken
 * by reset() or a close is dropped through _generation, while an import is stopped through _status
 * and _closing.
 */
#include "controller/customer/customer_batch_enter_controller.h"

#include "model/gender.h"
#include "platform/background_work.h"
#include "controller/customer/customer_util.h"
#include "service/customer/customer_service.h"
#include "service/write_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The file read and decoded off the UI loop; at most one byte past the limit
// is read, so a larger file is refused without loading it.
CustomerImportRead batchEnterReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No rows but a reason: preCheck treats this like any file without rows and hands the
        // reason on as its outcome's message.
        CustomerImportRead read;
        read.failure = QStringLiteral("无法读取文件");
        return read;
    }
    return CustomerImportRead::fromBytes(file.read(CustomerImportRead::maxFileBytes + 1));
}

// The column "mobileNum" is looked up as "mobileNumPass", and only a boolean true counts. A
// missing entry, a null or a text reads as not passed, and so does a map that is not an object,
// since find then gives end().
bool batchEnterPassed(const CustomerExt &row, const QString &column)
{
    const auto found = row.passColumnMap.find((column + QStringLiteral("Pass")).toStdString());
    return found != row.passColumnMap.end() && found->is_boolean() && found->get<bool>();
}

int batchEnterErrorCount(const CustomerExt &row)
{
    // The object test matters because a JSON value that is a plain text has size 1, which would
    // read as one error.
    return row.errorColumnMap.is_object() ? int(row.errorColumnMap.size()) : 0;
}

// What a passed row sends: its name, and each column the check passed.
Customer batchEnterCustomer(const CustomerExt &row)
{
    Customer customer;
    customer.nickname = row.nickname;
    // A column that did not pass is left unset and does not hold back the row: with a bad birthday
    // the customer is still created, only without one.
    if (batchEnterPassed(row, QStringLiteral("genderStr")))
        customer.gender = row.gender;
    if (batchEnterPassed(row, QStringLiteral("mobileNum")))
        customer.mobileNum = row.mobileNum;
    if (batchEnterPassed(row, QStringLiteral("birthdayStr")))
        customer.birthday = row.birthday;
    if (batchEnterPassed(row, QStringLiteral("sourceChannelName")))
        customer.sourceChannel = row.sourceChannel;
    if (batchEnterPassed(row, QStringLiteral("vipLevelName")))
        customer.vipLevel = row.vipLevel;
    if (batchEnterPassed(row, QStringLiteral("colorMarkColor")))
        customer.colorMark = row.colorMark;
    customer.countSummary = 0;
    customer.amountSummary = 0;
    return customer;
}

// Brings the stored customer back into its row. The id, name and update time are taken as they
// come; the other fields change only where the answer has a value, so a sparse answer does not
// blank what the file gave.
void batchEnterTake(CustomerExt &row, const Customer &created)
{
    row.id = created.id;
    row.nickname = created.nickname;
    row.updateTime = created.updateTime;
    const auto take = [](auto &field, const auto &value) {
        if (value)
            field = value;
    };
    take(row.avatar, created.avatar);
    take(row.gender, created.gender);
    // The gender as stored: a customer stored without one shows none, not
    // a text the answer may carry for it ("未知").
    if (created.gender)
        row.genderStr = genderText(created.gender);
    take(row.mobileNum, created.mobileNum);
    take(row.birthday, created.birthday);
    take(row.birthdayStr, created.birthdayStr);
    take(row.sourceChannel, created.sourceChannel);
    take(row.sourceChannelName, created.sourceChannelName);
    take(row.vipLevel, created.vipLevel);
    take(row.vipLevelName, created.vipLevelName);
    take(row.colorMark, created.colorMark);
    take(row.colorMarkColor, created.colorMarkColor);
}

} // namespace

CustomerBatchEnterController::CustomerBatchEnterController(QObject *parent) : Controller(parent) {}

CustomerBatchEnterController::~CustomerBatchEnterController() = default;

const QStringList &CustomerBatchEnterController::fileExtensions()
{
    // Entries must be lower case, because isValidFile lowers the extension before looking it up.
    static const QStringList extensions{QStringLiteral("xlsx")};
    return extensions;
}

bool CustomerBatchEnterController::isValidFile(const QString &name)
{
    // Tested first because ".xlsx" on its own would otherwise pass by its extension.
    if (name.startsWith(QLatin1Char('.')))
        return false;
    // The last dot decides, so "list.2.XLSX" is judged by "xlsx" and accepted.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return fileExtensions().contains(name.mid(dot + 1).toLower());
}

void CustomerBatchEnterController::preCheck(const QString &path, std::function<void(const PreCheckOutcome &)> done)
{
    if (_status != ActionStatus::none) {
        done(PreCheckOutcome{});
        return;
    }
    _status = ActionStatus::preChecking;
    _fileName = QFileInfo(path).fileName();
    // Both callbacks below compare this number with _generation. After a reset() or a close they
    // return without touching the rows, and then done is not called either.
    const quint64 generation = ++_generation;
    emit changed();
    BackgroundWork::whenReady(this, QtConcurrent::run(batchEnterReadFile, path), [this, generation, done = std::move(done)](
                                                                                       CustomerImportRead read) {
        if (generation != _generation)
            return;
        if (read.rows.isEmpty()) {
            // reset() also returns _status to none, so another file can be chosen from within
            // done.
            reset();
            done(PreCheckOutcome{false, {}, read.failure, false});
            return;
        }
        _cellTips = std::move(read.cellTips);
        _readNote = read.ignoredNote();
        // A separate copy, since the answer is matched against the rows as they were sent, while
        // _rows already shows them during the check.
        const QList<CustomerExt> sent = read.rows;
        _rows = std::move(read.rows);
        emit changed();
        CustomerService().batchEnterPreCheck(
            sent, this, [this, sent, generation, done](Result<QList<CustomerExt>> result, const CallStatus &) {
                if (generation != _generation)
                    return;
                // With any code but "0000" no row is kept, so nothing unchecked can reach the
                // import.
                const bool answered = result.code == QLatin1String("0000");
                _rows = answered ? CustomerImportRead::matchPreCheck(sent, result.data.value_or(QList<CustomerExt>{}))
                                 : QList<CustomerExt>{};
                // Without rows, the tips, the note and the file name have nothing left to
                // describe.
                if (_rows.isEmpty()) {
                    _cellTips.clear();
                    _readNote.clear();
                    _fileName.clear();
                }
                _status = ActionStatus::none;
                emit changed();
                // Any code at all counts as answered, so a backend refusal gives answered with
                // hasRows false, while an empty code means no answer came.
                done(PreCheckOutcome{!result.code.isEmpty(), result.code, result.message, !_rows.isEmpty()});
            });
    });
}

// Starts, resumes or pauses, depending on _status. A resume is simply a new start from index 0, as
// rows already tried are skipped by their outcome. A press while a pause is still waiting for the
// row in flight is answered false.
void CustomerBatchEnterController::importOrPause(std::function<void(bool)> done)
{
    if (_status == ActionStatus::importing) {
        // The done given with this press is not called; the one given at the start hears the end,
        // once the row in flight has been answered.
        _status = ActionStatus::importingPause;
        emit changed();
        return;
    }
    if (_status != ActionStatus::none) {
        done(false);
        return;
    }
    // Rows whose create is known not to have arrived go again.
    for (CustomerExt &row : _rows)
        if (row.mark && _resend.remove(*row.mark)) {
            row.outcome = CustomerExt::ImportOutcome::notTried;
            _failures.remove(*row.mark);
        }
    _status = ActionStatus::importing;
    _importDone = std::move(done);
    emit changed();
    _importFrom(0);
}

// Sends the first row at or after index that passed and was not tried, then calls itself from the
// answer with the next index. The status is tested on entry, so a pause or a close takes effect
// between two rows and does not cut off a create already sent.
void CustomerBatchEnterController::_importFrom(qsizetype index)
{
    if (_status != ActionStatus::importing || _closing) {
        _finishImport();
        return;
    }
    while (index < _rows.size()
           && (!_rows.at(index).passed || _rows.at(index).outcome != CustomerExt::ImportOutcome::notTried))
        ++index;
    if (index >= _rows.size()) {
        _finishImport();
        return;
    }
    // The answer finds its row again by mark; index serves only to continue the walk.
    const QString mark = _rows.at(index).mark.value_or(QString());
    const Customer sent = batchEnterCustomer(_rows.at(index));
    _requestInFlight = true;
    // The next row goes once this one has ended: a lost answer has been
    // looked for in the register by then, so a row is never sent twice
    // unless the register showed it did not arrive.
    CustomerService().createImportedCustomer(sent, this, [this, mark, index](const Written<Customer> &written) {
        _requestInFlight = false;
        if (const qsizetype at = _indexOf(mark); at >= 0)
            _settleRow(_rows[at], written);
        emit changed();
        _importFrom(index + 1);
    });
}

// Turns the ending of one create into the row's outcome. Only NotArrived puts the mark in _resend;
// the other failures stay failed on the next import, because sending them again could create a
// second customer or meet the same refusal.
void CustomerBatchEnterController::_settleRow(CustomerExt &row, const Written<Customer> &written)
{
    const QString mark = row.mark.value_or(QString());
    // A customer found after a lost answer tells only when none of that
    // name and number was there before: the check flags a number held
    // already, and a row without a number has only its name to go by.
    const bool mobileSent = batchEnterPassed(row, QStringLiteral("mobileNum")) && row.mobileNum
                            && !row.mobileNum->isEmpty();
    const bool heldBefore = row.errorColumnMap.is_object() && row.errorColumnMap.contains("mobileNumError");
    switch (written.ending) {
    case WriteEnding::Done:
        row.outcome = CustomerExt::ImportOutcome::imported;
        if (written.value) {
            batchEnterTake(row, *written.value);
            emit customerCreated(*written.value);
        }
        return;
    case WriteEnding::Settled:
        // For example, a passed number without a "mobileNumError" entry is taken as imported. A
        // row without a number, or with that entry, is marked failed with the unknown message, as
        // the customer found may be an older one.
        if (mobileSent && !heldBefore) {
            // The register reads itself again ("customerUpdated").
            row.outcome = CustomerExt::ImportOutcome::imported;
            return;
        }
        row.outcome = CustomerExt::ImportOutcome::failed;
        _failures.insert(mark, WriteRunner::stillUnknownMessage());
        return;
    case WriteEnding::NotArrived:
        // Not there: the next import sends it again.
        row.outcome = CustomerExt::ImportOutcome::failed;
        _failures.insert(mark, CallStatus::notArrivedMessage());
        _resend.insert(mark);
        return;
    case WriteEnding::StillUnknown:
        row.outcome = CustomerExt::ImportOutcome::failed;
        _failures.insert(mark, WriteRunner::stillUnknownMessage());
        return;
    case WriteEnding::Refused:
        row.outcome = CustomerExt::ImportOutcome::failed;
        _failures.insert(mark, written.status.message.isEmpty() ? QStringLiteral("未收到应答") : written.status.message);
        return;
    }
}

// Reached when no row is left and also after a pause or a close, so done hears true only if every
// passed row is imported: 5 of 5 gives true, 4 of 5 false, and no passed rows at all false.
void CustomerBatchEnterController::_finishImport()
{
    _status = ActionStatus::none;
    emit changed();
    // Emptied before the call, so that done may start another import without its new callback
    // being wiped.
    if (auto done = std::exchange(_importDone, nullptr))
        done(allForImportCount() > 0 && importedCount() == allForImportCount());
}

QString CustomerBatchEnterController::abandon()
{
    if (_status != ActionStatus::importing && _status != ActionStatus::importingPause)
        return {};
    // Stays set: an importOrPause after this ends at once without sending a row. With 10 passed
    // rows and 4 imported, the note says 4 and 6.
    _closing = true;
    // The row in flight is counted as not imported: its answer is not awaited.
    return QStringLiteral("已导入%1个客户，%2个未导入").arg(importedCount()).arg(remainForImportCount());
}

void CustomerBatchEnterController::onClose()
{
    _closing = true;
    // Drops a file read or check still under way; a running import ends through _closing instead.
    ++_generation;
}

// A row without a mark equals no text, not even an empty one, and is never found. Callers must
// expect -1.
qsizetype CustomerBatchEnterController::_indexOf(const QString &mark) const
{
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows.at(i).mark == mark)
            return i;
    }
    return -1;
}

void CustomerBatchEnterController::reset()
{
    // Refused during an import, whose answers still need the rows. During a pre-check it is
    // allowed and acts as a cancel.
    if (_status == ActionStatus::importing || _status == ActionStatus::importingPause)
        return;
    ++_generation;
    _rows.clear();
    _cellTips.clear();
    _failures.clear();
    _resend.clear();
    _selected.clear();
    _fileName.clear();
    _readNote.clear();
    _status = ActionStatus::none;
    emit changed();
}

// Marks not in the list are passed over. Removing the last row resets everything, so the file name
// and notes do not outlive the rows.
void CustomerBatchEnterController::removeFromList(const QSet<QString> &marks)
{
    if (!canChangeRows())
        return;
    for (const QString &mark : marks) {
        _selected.remove(mark);
        const qsizetype at = _indexOf(mark);
        if (at >= 0)
            _rows.removeAt(at);
    }
    if (_rows.isEmpty())
        reset();
    else
        emit changed();
}

void CustomerBatchEnterController::removeNotValid()
{
    if (!canChangeRows())
        return;
    _rows.removeIf([this](const CustomerExt &row) {
        // The same test as notValidCount, so what is removed here is exactly what that count
        // shows.
        const bool notValid = !row.passed || batchEnterErrorCount(row) >= 7;
        if (notValid && row.mark)
            _selected.remove(*row.mark);
        return notValid;
    });
    if (_rows.isEmpty())
        reset();
    else
        emit changed();
}

void CustomerBatchEnterController::setSelected(const QString &mark, bool selected)
{
    if (selected)
        _selected.insert(mark);
    else
        _selected.remove(mark);
    emit changed();
}

// Looks in three places: the file's own birthday reason, then the backend's message under the
// column's "Error" key, then the file's tip for any column.
QString CustomerBatchEnterController::cellTip(const CustomerExt &row, const QString &column) const
{
    // A birthday's own reason (a day that does not exist, one after today)
    // says more than the format's tip.
    const QString local = _cellTips.value(row.mark.value_or(QString())).value(column);
    if (column == QLatin1String("birthdayStr") && !local.isEmpty())
        return local;
    // Both branches give an iterator of the same map, which the comparison with end() below
    // requires.
    const auto found = row.errorColumnMap.is_object() ? row.errorColumnMap.find((column + QStringLiteral("Error")).toStdString())
                                                      : row.errorColumnMap.end();
    if (found != row.errorColumnMap.end() && found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return _cellTips.value(row.mark.value_or(QString())).value(column);
}

QString CustomerBatchEnterController::stateTip(const CustomerExt &row) const
{
    // Asked before passed, because a row whose create failed had passed the check.
    if (row.outcome == CustomerExt::ImportOutcome::failed)
        return _failures.value(row.mark.value_or(QString()));
    if (row.passed)
        return {};
    const QString message = cellTip(row, QStringLiteral("nickname")).section(QLatin1Char('\n'), 0, 0);
    // cellTip falls back to the file's own tip when the backend gave none; that case gets the
    // general text instead.
    return message.isEmpty() || message == _cellTips.value(row.mark.value_or(QString())).value(QStringLiteral("nickname"))
               ? QStringLiteral("未通过检查")
               : message;
}

// This count and the next two split the list so that each row falls in exactly one. Passed rows
// with 0, 3 and 8 errors and one row not passed give 1 valid, 1 partly valid and 2 not valid.
int CustomerBatchEnterController::validCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(),
                             [](const CustomerExt &r) { return r.passed && batchEnterErrorCount(r) == 0; }));
}

int CustomerBatchEnterController::partValidCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(), [](const CustomerExt &r) {
        const int errors = batchEnterErrorCount(r);
        return r.passed && errors >= 1 && errors <= 6;
    }));
}

int CustomerBatchEnterController::notValidCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(),
                             [](const CustomerExt &r) { return !r.passed || batchEnterErrorCount(r) >= 7; }));
}

// Goes by passed alone, as _importFrom does, whatever the number of errors; it is the total that
// the import's result and abandon's note are measured against.
int CustomerBatchEnterController::allForImportCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(), [](const CustomerExt &r) { return r.passed; }));
}

int CustomerBatchEnterController::importedCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(), [](const CustomerExt &r) {
        return r.outcome == CustomerExt::ImportOutcome::imported;
    }));
}

} // namespace vantrel
