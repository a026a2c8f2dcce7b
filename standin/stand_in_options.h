#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel::standin {

// How a stand-in runs: its port on 127.0.0.1 (0 picks a free one) and where
// it keeps its data (a folder with the SQLite file and the stored objects,
// or memory only).
struct StandInOptions
{
    quint16 port = 0;
    bool inMemory = true;
    QString dataDir;
    // The raw-request log is for tests; the program turns it off.
    bool keepRequestLog = true;
    // A kept-alive connection that sat idle this long after its last answer
    // is closed by the stand-in, as servers and proxies do; 0 keeps it open.
    int idleCloseMs = 0;
    // Above 0: one more demo project holding this many drafts is added at
    // the start (--demo-drafts N).
    int demoDrafts = 0;
    // The demo studio starts with the merchant verification passed (its
    // wallet holds a "subMchid"), so that paid bookings can be set at once
    // (--merchant); without it the verification is done in the program.
    bool merchantVerified = false;
    // A fault script (see FaultScript::addScript) the program reads at the
    // start (--faults FILE), to try failures by hand.
    QString faultsFile;
    // Above 0: the demo studio's cloud storage quota in MB (--storage-quota
    // MB), so that a full store can be reached by uploading.
    qint64 storageQuotaMb = 0;

    // The program's command line: --port N (default VANTREL_STANDIN_DEFAULT_PORT),
    // --data DIR (default: the user's data folder of "vantrel-standin"),
    // --memory, --demo-drafts N, --merchant, --faults FILE, --storage-quota MB. Nothing, with the reason, when the line is not understood;
    // `helpText` is set instead when --help was asked.
    static std::optional<StandInOptions> fromArguments(const QStringList &arguments, QString *error,
                                                       QString *helpText);
};

} // namespace vantrel::standin
