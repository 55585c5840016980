#include "lock_record.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kelvoria::lock_record {

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && Blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A process number in decimal, nothing before or after it.
std::optional<long> Number(std::string_view s) {
    if (s.empty() || s.size() > 7) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxProcess) {
        return std::nullopt;
    }
    return value;
}

// Text a person may read: no control characters but blanks, and no NUL.
bool Printable(std::string_view s) {
    for (unsigned char c : s) {
        if ((c < 0x20 && !Blank(static_cast<char>(c))) || c == 0x7f) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Lines(std::string_view s) {
    std::vector<std::string_view> lines;
    while (!s.empty()) {
        const std::size_t end = s.find('\n');
        lines.push_back(s.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        s.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::optional<Holder> Parse(std::string_view record) {
    if (record.empty() || record.size() > kMaxRecord) {
        return std::nullopt;
    }
    // The machine's int: any number a kernel hands out is below 0x20202020,
    // so four bytes of text never read as one.
    if (record.size() == sizeof(int)) {
        int value = 0;
        std::memcpy(&value, record.data(), sizeof value);
        if (value >= 1 && value <= kMaxProcess) {
            Holder holder;
            holder.form = Holder::Form::Binary;
            holder.process = value;
            return holder;
        }
    }
    const std::vector<std::string_view> lines = Lines(record);
    for (std::string_view line : lines) {
        if (!Printable(line)) {
            return std::nullopt;
        }
    }
    const std::string_view first = Trim(lines.front());
    // The serial library's record: the number alone on its line, then at
    // least the program's and the host's lines.
    if (lines.size() >= 3 && lines.size() <= 5) {
        const auto process = Number(first);
        if (!process) {
            return std::nullopt;
        }
        Holder holder;
        holder.form = Holder::Form::Library;
        holder.process = *process;
        holder.program = std::string(Trim(lines[1]));
        holder.host = std::string(Trim(lines[2]));
        if (lines.size() >= 4) {
            holder.machine_id = std::string(Trim(lines[3]));
        }
        if (lines.size() == 5) {
            holder.boot_id = std::string(Trim(lines[4]));
        }
        return holder;
    }
    // The text form: one line (a second one left empty at most), the number
    // first, perhaps the program's name after it.
    if (lines.size() > 2 || (lines.size() == 2 && !Trim(lines[1]).empty())) {
        return std::nullopt;
    }
    const std::size_t digits = first.find_first_of(" \t");
    const auto process = Number(first.substr(0, digits));
    if (!process) {
        return std::nullopt;
    }
    Holder holder;
    holder.form = Holder::Form::Text;
    holder.process = *process;
    if (digits != std::string_view::npos) {
        const std::string_view rest = Trim(first.substr(digits));
        holder.program = std::string(rest.substr(0, rest.find_first_of(" \t")));
    }
    return holder;
}

std::string TextRecord(long process) {
    char text[32];
    std::snprintf(text, sizeof text, "%10ld\n", process);
    return text;
}

}  // namespace kelvoria::lock_record
