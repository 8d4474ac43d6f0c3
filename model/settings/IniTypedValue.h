// The typed values of an ini text ("@Variant(...)"): Qt's reader turns
// their bytes into a value through its data stream, which reserves room
// for a list by the count the bytes give before it reads a single item. A
// count of two billion makes it throw, under a sanitizer abort, however
// few bytes follow; so such a value is found here first, and Qt is never
// handed it.
#pragma once

#include <QByteArray>
#include <QString>

namespace Marevane {

// A walk of the stream of a typed value (the bytes after "@Variant(", as
// Qt's reader takes them) by the types of Qt's core, without reserving
// anything.
struct VariantStreamWalk {
    enum End {
        Whole,       // walked to the end of the value, Length bytes
        AsksTooMuch, // a count or length larger than the bytes left, or nesting no setting has
        // A type Qt's reader is never handed: Qt Gui's (a picture needs a
        // running application, which the first load comes before, and a
        // polygon reserves by its count) and the programs' own.
        Refused,
        Stopped, // cut or corrupt, or a type Qt's reader stops at: it is the judge of the rest
    };
    End What = Stopped;
    int Length = 0;
};
VariantStreamWalk WalkVariantStream(const QByteArray& stream);

// Whether Qt's data stream reads the stream of a typed value whole, as
// Qt's reader does: no exception, no cut or unknown data. A stream that
// asks for too much is not read, and is not whole.
bool VariantStreamReads(const QByteArray& stream);

// A value of the text, as Qt's reader unescapes it (commas kept), holds a
// typed value Qt's reader could not take: a stream that asks for too much
// or holds a refused type anywhere in it, a date and time ("@DateTime(",
// a stream of version 5.6) that is not one as Qt's writer gives it, or, as
// the whole value (`isList`: an unquoted comma made it a list), a stream Qt
// does not read whole.
bool HoldsUnreadableTypedValue(const QString& value, bool isList);

} // namespace Marevane
