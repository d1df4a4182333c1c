#pragma once

// The Windows error numbers the project reasons about, for code that cannot include
// <windows.h>: the native stand-in, which answers them, and the tests, which script and expect
// them. The Win32 side checks each against <windows.h> when it compiles.

namespace marigold::platform::WindowsError {

inline constexpr int InvalidFunction = 1;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int InvalidHandle = 6;
inline constexpr int InvalidDrive = 15;
inline constexpr int NoMoreFiles = 18;
inline constexpr int NotReady = 21; // a drive with no disk
inline constexpr int GenFailure = 31;
inline constexpr int SharingViolation = 32;
inline constexpr int LockViolation = 33;
inline constexpr int NotSupported = 50;
inline constexpr int RemNotList = 51;     // the server is not available
inline constexpr int BadNetPath = 53;     // no such server, or one that cannot be reached
inline constexpr int UnexpNetErr = 59;    // the network failed mid-call
inline constexpr int NetNameDeleted = 64; // the connection dropped
inline constexpr int BadDevType = 66;     // what Wine answers for BadNetPath
inline constexpr int BadNetName = 67;     // no such share, as its server says
inline constexpr int FileExists = 80;
inline constexpr int InvalidParameter = 87;
inline constexpr int DiskFull = 112;
inline constexpr int SemTimeout = 121; // a share's answer timed out
inline constexpr int InsufficientBuffer = 122;
inline constexpr int InvalidName = 123;
inline constexpr int BadPathName = 161;
inline constexpr int AlreadyExists = 183;
inline constexpr int FileTooLarge = 223;
inline constexpr int Directory = 267; // a file where the path needs a folder
inline constexpr int ArithmeticOverflow = 534;
inline constexpr int UnableToRemoveReplaced = 1175; // ReplaceFileW: both keep their names
inline constexpr int UnableToMoveReplacement = 1176;
inline constexpr int UnableToMoveReplacement2 = 1177;
inline constexpr int NoNetOrBadPath = 1203;
inline constexpr int NoNetwork = 1222;
inline constexpr int UserMappedFile = 1224; // another program has the file mapped
inline constexpr int NetworkUnreachable = 1231;
inline constexpr int HostUnreachable = 1232;
inline constexpr int ConnectionAborted = 1236;
inline constexpr int LogonFailure = 1326;
inline constexpr int InvalidMenuHandle = 1401;
inline constexpr int Timeout = 1460;

} // namespace marigold::platform::WindowsError
