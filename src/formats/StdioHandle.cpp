/*
 * Gives FreeImage a table of I/O callbacks that treat its handle as a FILE* and forward each call
 * to fread, fwrite, fseek or ftell.
 */
#include "formats/StdioHandle.h"

#include <cstdio>

namespace tolvane {

namespace {
unsigned DLL_CALLCONV ReadStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    // Returns the count of whole items read, as fread does, not bytes.
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV WriteStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
int DLL_CALLCONV SeekStream(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV TellStream(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }
}  // namespace

FreeImageIO StdioHandleIO() { return FreeImageIO{ReadStream, WriteStream, SeekStream, TellStream}; }

}  // namespace tolvane
