#include "core/finder/shape_presets.h"

namespace hexnote {

const std::vector<ShapePreset>& shapePresets() {
  // Within a preset, the shape a format uses for ASCII text comes before the one for any text of
  // the same count, so that an ASCII string is listed under the first.
  static const std::vector<ShapePreset> presets = {
      {"java", "u16be:utf8", "Java class files, DataOutput.writeUTF"},
      {"nbt", "u16be:utf8", "Java-edition NBT"},
      {"nbt-le", "u16le:utf8", "Bedrock-edition NBT"},
      {"msgpack", "fixstr:utf8,u8:utf8,u16be:utf8,u32be:utf8",
       "MessagePack fixstr, str8, str16, str32"},
      {"cbor", "cbor:utf8", "CBOR text strings"},
      {"bson", "u32le:utf8:nul", "BSON strings"},
      {"pyc", "u8:ascii,u32le:ascii,u32le:utf8", "Python .pyc (marshal)"},
      {"pickle", "u8:utf8,u32le:utf8", "pickle SHORT_BINUNICODE, BINUNICODE"},
      {"protobuf", "uleb128:utf8", "protobuf strings"},
      {"dotnet", "uleb128:utf8", ".NET BinaryWriter strings"},
      {"pascal", "u8:ascii", "Pascal and Delphi short strings"},
      {"dns", "u8:ascii", "DNS labels"},
      {"tls", "u16be:ascii", "TLS names"},
      {"ssh", "u32be:utf8", "SSH strings"},
      {"psd", "u32be:utf16be", "PSD Unicode strings"},
      {"bstr", "u32le:utf16le:bytes", "COM BSTR"},
      {"pe", "u16le:utf16le", "string tables of Windows programs"},
  };
  return presets;
}

const ShapePreset* presetNamed(std::string_view name) {
  for (const ShapePreset& preset : shapePresets()) {
    if (preset.name == name) return &preset;
  }
  return nullptr;
}

}  // namespace hexnote
