#pragma once
// ParseError.errorCode values a failed load gives (MSXML's parser error
// range, as a signed Long). A file that cannot be read gives err::NotFound or
// err::AccessDenied instead.
#include <cstdint>

namespace msxml::parse {

constexpr int32_t InvalidCharacter = int32_t(0xC00CE508);     // a byte or character XML does not allow
constexpr int32_t BadName = int32_t(0xC00CE50D);              // a name with an invalid character
constexpr int32_t BadAttribute = int32_t(0xC00CE513);         // missing "=" or quotes
constexpr int32_t DuplicateAttribute = int32_t(0xC00CE55C);
constexpr int32_t BadComment = int32_t(0xC00CE552);
constexpr int32_t BadProcessingInstruction = int32_t(0xC00CE557);
constexpr int32_t BadDeclaration = int32_t(0xC00CE555);       // the xml declaration not first, or malformed
constexpr int32_t BadCData = int32_t(0xC00CE55D);
constexpr int32_t BadDoctype = int32_t(0xC00CE501);
constexpr int32_t InvalidAtTopLevel = int32_t(0xC00CE556);     // text beside the document element
constexpr int32_t MultipleRoots = int32_t(0xC00CE559);
constexpr int32_t MissingRoot = int32_t(0xC00CE558);
constexpr int32_t BadReference = int32_t(0xC00CE50A);          // an undefined entity or a reference to no character
constexpr int32_t EndTagMismatch = int32_t(0xC00CE56D);
constexpr int32_t UnclosedTags = int32_t(0xC00CE56E);
constexpr int32_t UnsupportedEncoding = int32_t(0xC00CE56A);
constexpr int32_t EncodingSwitch = int32_t(0xC00CE562);
constexpr int32_t OutOfMemory = int32_t(0x8007000E);
constexpr int32_t TooLarge = int32_t(0xC00CE5FF);              // a file over the size the loader accepts

}  // namespace msxml::parse
