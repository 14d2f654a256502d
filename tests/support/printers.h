// How the tests' failure messages show the program's value types: every type
// a test compares prints its fields, so that a failure says what differed
// rather than dumping its bytes. GoogleTest finds these by the type's
// namespace; a test file that compares one includes this header (the
// fixtures' headers do).
#pragma once

#include <cstdint>
#include <ostream>

// Declared only: a test file sees no more of the program than it includes.
struct PcKey;
struct ShiftState;
struct Cell;
struct CursorShape;
struct DisplayMode;
struct TextAttribute;
struct KeyMeaning;
struct Extended;
enum class EditCode : std::uint8_t;
enum class ControlCode : std::uint8_t;
enum class KeyAction : std::uint8_t;
enum class MessageClass : std::uint8_t;
enum class DeviceError : std::uint8_t;
enum class ArithmeticBackend;

void PrintTo(const PcKey& key, std::ostream* out);
void PrintTo(const ShiftState& shift, std::ostream* out);
void PrintTo(const Cell& cell, std::ostream* out);
void PrintTo(const CursorShape& shape, std::ostream* out);
void PrintTo(const DisplayMode& mode, std::ostream* out);
void PrintTo(const TextAttribute& attribute, std::ostream* out);
void PrintTo(EditCode code, std::ostream* out);
void PrintTo(ControlCode code, std::ostream* out);
void PrintTo(KeyAction action, std::ostream* out);
void PrintTo(const KeyMeaning& meaning, std::ostream* out);
void PrintTo(const Extended& value, std::ostream* out);
void PrintTo(MessageClass message_class, std::ostream* out);
void PrintTo(DeviceError error, std::ostream* out);
void PrintTo(ArithmeticBackend backend, std::ostream* out);
