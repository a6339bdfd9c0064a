#include "core/finder/shape_presets.h"

#include <algorithm>
#include <string>

namespace hexnote {

const std::vector<ShapePreset>& shapePresets() {
  // Leads: a class file's constant tag; an NBT tag's type (a Java-edition byte tag's 01 left to
  // class files); MessagePack's str8, str16 and str32; the NUL that ends a BSON key; marshal's
  // short and interned ASCII, ASCII and Unicode types, with and without their reference flag;
  // pickle's SHORT_BINUNICODE, BINUNICODE, BINBYTES and BINSTRING; protobuf's keys of wire type 2
  // (of fields 1 to 15: no field is 0).
  // Within a preset, the shape a format uses for ASCII text comes before the one for any text of
  // the same count, so that an ASCII string is listed under the first.
  static const std::vector<ShapePreset> presets = {
      {"java", "u16be:utf8", "Java class files, DataOutput.writeUTF", "u16be 01"},
      {"nbt", "u16be:utf8", "Java-edition NBT", "u16be 02 03 04 05 06 07 08 09 0a 0b 0c"},
      {"nbt-le", "u16le:utf8", "Bedrock-edition NBT", "u16le 01 02 03 04 05 06 07 08 09 0a 0b 0c"},
      {"msgpack", "fixstr:utf8,u8:utf8,u16be:utf8,u32be:utf8",
       "MessagePack fixstr, str8, str16, str32", "fixstr *; u8 d9; u16be da; u32be db"},
      {"cbor", "cbor:utf8", "CBOR text strings", "cbor *"},
      {"bson", "u32le:utf8:nul", "BSON strings", "u32le 00"},
      {"pyc", "u8:ascii,u32le:ascii,u32le:utf8", "Python .pyc (marshal)",
       "u8 7a 5a da fa; u32le 61 e1 41 c1 75 f5 74 f4 73 f3"},
      {"pickle", "u8:utf8,u32le:utf8", "pickle SHORT_BINUNICODE, BINUNICODE",
       "u8 8c; u32le 58 42 54"},
      {"protobuf", "uleb128:utf8", "protobuf strings",
       "uleb128 0a 12 1a 22 2a 32 3a 42 4a 52 5a 62 6a 72 7a"},
      {"dotnet", "uleb128:utf8", ".NET BinaryWriter strings"},
      {"pascal", "u8:ascii", "Pascal and Delphi short strings"},
      {"dns", "u8:ascii", "DNS labels"},
      {"tls", "u16be:ascii", "TLS names"},
      {"ssh", "u32be:utf8", "SSH strings"},
      {"psd", "u32be:utf16be", "PSD Unicode strings"},
      {"bstr", "u32le:utf16le:bytes", "COM BSTR"},
      {"pe", "u16le:utf16le", "string tables of Windows programs", "u16le *"},
  };
  return presets;
}

const ShapePreset* presetNamed(std::string_view name) {
  for (const ShapePreset& preset : shapePresets()) {
    if (preset.name == name) return &preset;
  }
  return nullptr;
}

std::bitset<256> leadsOf(const ShapePreset& preset, std::string_view coding) {
  std::bitset<256> bytes;
  const auto skipBlanks = [](std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  };
  std::string_view leads = preset.leads;
  while (!leads.empty()) {
    const std::size_t semicolon = std::min(leads.find(';'), leads.size());
    std::string_view entry = leads.substr(0, semicolon);
    leads.remove_prefix(std::min(semicolon + 1, leads.size()));
    skipBlanks(entry);
    const std::size_t space = std::min(entry.find(' '), entry.size());
    if (entry.substr(0, space) != coding) continue;
    entry.remove_prefix(space);
    for (skipBlanks(entry); !entry.empty(); skipBlanks(entry)) {
      if (entry.front() == '*') return bytes.set();
      bytes.set(std::stoul(std::string(entry.substr(0, 2)), nullptr, 16));
      entry.remove_prefix(std::min<std::size_t>(2, entry.size()));
    }
  }
  return bytes;
}

}  // namespace hexnote
