#pragma once

#include <QtGlobal>

// COM and shell calls answer with an HRESULT: 32 bits, negative on failure. The simulated
// machine answers with the numbers Windows gives, so every caller's error path is reachable.
namespace platform {

using HResult = qint32;

namespace hresult {

constexpr HResult Ok = 0; // S_OK
constexpr HResult False = 1; // S_FALSE
constexpr HResult NoInterface = HResult(0x80004002u); // E_NOINTERFACE
constexpr HResult Pointer = HResult(0x80004003u); // E_POINTER
constexpr HResult Abort = HResult(0x80004004u); // E_ABORT
constexpr HResult Fail = HResult(0x80004005u); // E_FAIL
constexpr HResult Unexpected = HResult(0x8000FFFFu); // E_UNEXPECTED
constexpr HResult AccessDenied = HResult(0x80070005u); // E_ACCESSDENIED
constexpr HResult OutOfMemory = HResult(0x8007000Eu); // E_OUTOFMEMORY
constexpr HResult InvalidArgument = HResult(0x80070057u); // E_INVALIDARG
constexpr HResult ClassNotRegistered = HResult(0x80040154u); // REGDB_E_CLASSNOTREG
constexpr HResult InvalidClassString = HResult(0x800401F3u); // CO_E_CLASSSTRING
constexpr HResult ChangedMode = HResult(0x80010106u); // RPC_E_CHANGED_MODE

constexpr bool succeeded(HResult result) { return result >= 0; }
// HRESULT_FROM_WIN32.
constexpr HResult fromWin32(long error)
{
    return error <= 0 ? HResult(error) : HResult(quint32(error & 0xFFFF) | 0x80070000u);
}

} // namespace hresult

} // namespace platform
