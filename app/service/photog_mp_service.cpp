/*
 * Reads the reminder record and the text for binding, and switches the reminders on or off. Each
 * switch is a declared write with its own path and a photogMpHolds look for the state it should
 * reach; that look reads the record through getInfo and compares msgOpen with it.
 */
#include "service/photog_mp_service.h"

#include "platform/events.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// A switch whose answer was lost is settled by the record read again.
Write::Look photogMpHolds(bool on)
{
    return [on](const Json &, QObject *context, std::function<void(Write::Looked)> answer) {
        PhotogMpService().getInfo(context, [on, answer](std::optional<PhotogMp> held, const CallStatus &read) {
            // A successful read without a record counts as switched off: it confirms a close
            // (false == false) but not an open. With msgOpen 1 it is the other way round. A failed
            // read confirms neither.
            answer({read.ok(), read.ok() && (held && held->msgOpen == 1) == on});
        });
    };
}

// The backend turns the reminders by a GET of their link.
const Write &kPhotogMpMsgOpen =
    declareWrite(Write::get(QStringLiteral("/mp/msg/open"), {Events::mpUpdated}).checkedBy(photogMpHolds(true)));
const Write &kPhotogMpMsgClose =
    declareWrite(Write::get(QStringLiteral("/mp/msg/close"), {Events::mpUpdated}).checkedBy(photogMpHolds(false)));

} // namespace

void PhotogMpService::getInfo(QObject *context, Done<std::optional<PhotogMp>> done) const
{
    getData(QStringLiteral("/mp/info"), Json::object(), context, ServiceRules::quietRecord<PhotogMp>(std::move(done)));
}

void PhotogMpService::getQrCode(QObject *context, Done<std::optional<QString>> done) const
{
    // The answer is plain text, so a text reader is passed along.
    getData(QStringLiteral("/mp/qr/bind"), Json::object(), context,
            ServiceRules::quietRecord<QString>(AnswerReader::text(), std::move(done)));
}

void PhotogMpService::openMsg(QObject *context, WriteDone<> done) const
{
    write(kPhotogMpMsgOpen, Json::object(), context, std::move(done));
}

void PhotogMpService::closeMsg(QObject *context, WriteDone<> done) const
{
    // The body is empty because the path alone says which way the switch goes.
    write(kPhotogMpMsgClose, Json::object(), context, std::move(done));
}

} // namespace vantrel
