#pragma once

// The record's form of the digest of a file holding some bytes ("<size>:<16 hex digits>"), for
// tests that write a record by hand, as a received project would hold one.

#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoTest/TempFolder.h"

#include <cstdio>
#include <string>
#include <string_view>

inline std::string RecordDigest(std::string_view Bytes)
{
	const FTempFolder Folder;
	const std::optional<FTextDigest> Digest = DigestFile(Folder.Write("File", Bytes));
	char Hash[17];
	std::snprintf(Hash, sizeof(Hash), "%016llx", static_cast<unsigned long long>(Digest.value().Hash));
	return std::to_string(Digest.value().Size) + ":" + Hash;
}
