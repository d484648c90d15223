// The one thing the .xls reader needs from an OLE2 compound file: the bytes
// of a stream in its root storage, found by name without regard to case.
// Built on libgsf or on libolecf (the Windows build, which has no glib);
// CMake picks the one for the system.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <initializer_list>
#include <memory>

namespace CompoundFile {

struct Stream
{
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
};

// The first of `names` (ASCII, in order of preference) that the root storage
// of `file` holds as a non-empty stream. False when `file` is no compound
// file, none of the names is there, the stream cannot be read or no memory
// is left for it.
bool readStream(const QByteArray &file, std::initializer_list<const char *> names, Stream &stream);

} // namespace CompoundFile
