#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <xcb/xcb.h>

class X11Properties;

// The title of a client window, by the one rule every reader of titles follows: _NET_WM_NAME when it
// is of type UTF8_STRING and holds more than white space; else WM_NAME, read as its type says (STRING
// is Latin-1, UTF8_STRING is UTF-8, COMPOUND_TEXT is decoded: its Latin-1 and UTF-8 parts, another
// character set's text as U+FFFD; another 8-bit type as Latin-1). Both properties are asked for at
// once: one round trip. The caller takes the events libxcb queued meanwhile.
class X11WindowTitle {
public:
    // Of each property at most this many bytes are read; a longer title is cut there (a UTF-8
    // character cut in two is dropped).
    static constexpr quint32 maximumBytes = 64 * 1024;

    // The title without white space around it; none when neither property holds more than white
    // space, or the window is gone.
    static std::optional<QString> read(X11Properties& properties, xcb_window_t window);

    // Bytes of a title property as its type says (the atoms of UTF8_STRING and COMPOUND_TEXT given).
    static QString decode(const QByteArray& bytes, xcb_atom_t type, xcb_atom_t utf8String,
                          xcb_atom_t compoundText);
    // COMPOUND_TEXT (X Consortium's Compound Text Encoding): Latin-1 at the start and where
    // designated, UTF-8 in its segments, U+FFFD for a run of text in any other character set.
    static QString fromCompoundText(const QByteArray& bytes);
};
