#pragma once

#include <QtGlobal>

namespace vantrel {

// Gives back the pages of the font files that reading glyphs has left mapped.
//
// FreeType reads a font through a read-only mapping of its file. Every glyph
// it reads from the large glyph table of a Chinese font brings in the
// kernel's whole 64 KB window around it, so one page of Chinese text leaves
// some ten megabytes of the two font files (regular and bold) in the
// process's resident memory, while the glyphs themselves are drawn once and
// kept in Qt's own cache. Dropping those pages once the program rests leaves
// the files in the system's file cache; the next new glyph maps its page
// again from there.
//
// Each thread that lays out text holds faces of its own, closed when that
// thread ends, and the range a closed face leaves may be mapped again for
// anything at once. Run on the UI thread, the release cannot race a close of
// the UI thread's faces; code that measures or draws text on another thread
// says so with noteFontsUsedHere(), and nothing is given back while such a
// thread lives.
struct FontPages
{
    struct Release
    {
        bool done = false;        // false: a thread that used fonts lives, or the platform has no such mappings
        qint64 mappedBytes = 0;   // the size of the font mappings given back
    };

    // Run on the UI thread.
    static Release release();

    // Called on a thread other than the UI thread before it measures or
    // draws text; harmless on the UI thread and when called again.
    static void noteFontsUsedHere();
};

} // namespace vantrel
