#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a serial line's lock file says of the program that holds the line, in
// any of the forms serial programs write:
//   text     the process number in ASCII, right-aligned in ten columns, then
//            a newline ("      1234\n"); some programs add their name and
//            user on the same line
//   binary   the process number as the machine's int, nothing else
//   library  the serial library's record: process number, program name and
//            host name a line each, then the machine's and the boot's ids
// Bytes in, the holder out, or nullopt for a record none of these reads.
// Pure: no file, process or clock is looked at.
namespace kelvoria::lock_record {

// The largest process number a Linux kernel hands out.
inline constexpr long kMaxProcess = 4'194'304;

// The longest record read; a longer file is no lock any program wrote.
inline constexpr std::size_t kMaxRecord = 4096;

struct Holder {
    enum class Form { Text, Binary, Library };
    Form form = Form::Text;
    long process = 0;
    std::string program;  // empty where the record does not say
    std::string host;     // empty where the record does not say
    std::string machine_id;
    std::string boot_id;
};

std::optional<Holder> Parse(std::string_view record);

// The record this panel writes beside its lock by name, in the text form
// every serial program reads: "      1234\n".
std::string TextRecord(long process);

}  // namespace kelvoria::lock_record
