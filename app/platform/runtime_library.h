#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// A shared library opened by its first user instead of by the program's
// start. Every library a program is linked with is loaded, and all of its
// names bound, before main() runs; the spreadsheet and QR code libraries
// (and the zip, compression and crypto libraries they bring) are needed by
// a few tools only, and cost every start a few milliseconds. Their
// functions are bound by name, each to a pointer of the type its header
// declares, so a call through one is checked as a direct call would be.
// The library stays loaded for the rest of the run.
class RuntimeLibrary
{
public:
    // Opens the library of that file name (as its soname reads).
    explicit RuntimeLibrary(const char *soname);

    // Binds `slot` to the function of that name; a missing one leaves it
    // null and makes the library not ok().
    template <typename Function>
    void bind(Function *&slot, const char *name)
    {
        slot = reinterpret_cast<Function *>(_symbol(name));
    }

    bool ok() const { return _error.isEmpty(); }
    // What failed first: the library that could not be opened, or the
    // first function it lacks.
    QString error() const { return _error; }

    // A table of the library's functions, bound by `bindAll`; nothing when
    // the library or one of them is missing, which is logged. Meant for
    // the initialiser of a function's static, which runs once in the
    // process whatever the threads.
    template <typename Table>
    static std::optional<Table> load(const char *soname, void (*bindAll)(RuntimeLibrary &, Table &))
    {
        RuntimeLibrary library(soname);
        Table table{};
        if (library.ok())
            bindAll(library, table);
        if (!library.ok()) {
            _tell(library.error());
            return std::nullopt;
        }
        return table;
    }

private:
    void *_symbol(const char *name);
    static void _tell(const QString &error);

    void *_handle = nullptr;
    QString _error;
};

} // namespace vantrel
