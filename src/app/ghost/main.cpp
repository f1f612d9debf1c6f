// countersteer-ghost: ghost records to JSON and back, for players and for checks.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ghost/ghost_json.h"
#include "platform/storage/files.h"
#include "replay/ghost_record.h"

namespace {

// A file that cannot be read or written returns kUsage like a bad argument does, so 2 tells a
// script that the input was read but its content was rejected.
constexpr int kDone = 0, kUsage = 1, kMalformed = 2;

const char* kUsageText =
    "Usage: countersteer-ghost dump [--base64] FILE|-\n"
    "       countersteer-ghost encode [--base64] [-o FILE] [JSON|-]\n"
    "  dump     prints a ghost record (a file, or - for standard input) as one JSON object\n"
    "  encode   reads that JSON (a file, - or nothing for standard input, or the text itself)\n"
    "           and writes the record's bytes to FILE or standard output\n"
    "  --base64 the record is Base64 text, as the online service exchanges it\n"
    "Exit codes: 0 done, 1 bad usage or unreadable/unwritable file, 2 malformed record or JSON.\n";

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "countersteer-ghost: %s\n", why.c_str());
  std::fputs(kUsageText, stderr);
  return kUsage;
}

int Malformed(const std::string& why) {
  std::fprintf(stderr, "countersteer-ghost: malformed record: %s\n", why.c_str());
  return kMalformed;
}

bool ReadInput(const std::string& source, std::string& out, std::string& error) {
  if (source == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    out = s.str();
    return true;
  }
  // The reader can fail and leave the error empty; that case is reported as a missing file, and
  // the path is put in front of either message.
  if (!engine::ReadWholeFile(source, &out, &error)) {
    if (error.empty()) error = "no such file";
    error = "cannot read " + source + ": " + error;
    return false;
  }
  return true;
}

// An empty target means standard output. The flush is part of the test because fwrite may only
// have filled a buffer, and a full disk would then show up at the flush.
bool WriteOutput(const std::string& target, const std::string& data, std::string& error) {
  if (target.empty()) {
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
      error = "cannot write to standard output";
      return false;
    }
    return true;
  }
  if (!engine::WriteWholeFileAtomic(target, data, &error)) {
    error = "cannot write " + target + ": " + error;
    return false;
  }
  return true;
}

int Dump(const std::vector<std::string>& args) {
  bool base64 = false;
  std::string source;
  for (const std::string& a : args) {
    if (a == "--base64") base64 = true;
    else if (a.size() > 1 && a[0] == '-') return Usage("dump: unknown option " + a);
    else if (!source.empty()) return Usage("dump takes one FILE");
    else source = a;
  }
  if (source.empty()) return Usage("dump needs a FILE (or - for standard input)");
  std::string data, error;
  if (!ReadInput(source, data, error)) return Usage(error);
  if (base64) {
    std::string bytes;
    // Decoding goes into a second string, since data is still the input while it runs; the bytes
    // take its place once the text has been accepted.
    if (!ghostrec::FromBase64(data, bytes)) return Malformed("the text is not standard Base64");
    data = std::move(bytes);
  }
  ghostrec::Record r;
  ghostrec::DecodeInfo info;
  if (!ghostrec::Decode(data, r, error, &info)) return Malformed(error);
  // The note goes to standard error, so standard output holds the JSON alone and can be piped.
  if (!info.note.empty()) std::fprintf(stderr, "countersteer-ghost: note: %s\n", info.note.c_str());
  std::string json = ghostjson::Dump(r, info);
  json += '\n';
  if (!WriteOutput("", json, error)) return Usage(error);
  return kDone;
}

int Encode(const std::vector<std::string>& args) {
  bool base64 = false;
  std::string source, target;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--base64") {
      base64 = true;
    } else if (a == "-o") {
      if (i + 1 >= args.size()) return Usage("-o needs a FILE");
      // The increment consumes the file name, so the loop does not take it for the JSON input on
      // its next turn.
      target = args[++i];
      if (target.empty()) return Usage("-o needs a FILE");
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("encode: unknown option " + a);
    } else if (!source.empty()) {
      return Usage("encode takes one JSON input");
    } else {
      source = a;
    }
  }
  if (source.empty()) source = "-";
  std::string text, error;
  // The first character decides: text starting with a brace is parsed directly, anything else is a
  // path or "-". A file whose own name starts with a brace has to be given as ./{name}.
  if (!source.empty() && source.front() == '{')
    text = source;  // the JSON itself on the command line
  else if (!ReadInput(source, text, error))
    return Usage(error);
  ghostrec::Record r;
  // Reading and encoding both finish before WriteOutput is called, so malformed JSON leaves an
  // existing target file as it was.
  if (!ghostjson::Read(text, r, error)) return Malformed(error);
  std::string bytes = ghostrec::Encode(r);
  if (base64) bytes = ghostrec::ToBase64(bytes) + "\n";
  if (!WriteOutput(target, bytes, error)) return Usage(error);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsageText, stdout);
    return kDone;
  }
  // The command has to be a copy: the erase below shifts the arguments down, and a reference to
  // args[0] would then name the first argument after the command.
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "dump") return Dump(args);
  if (command == "encode") return Encode(args);
  return Usage("unknown command " + command);
}
