#pragma once

#include <cstdint>
#include <span>

// The decoder writes a Huffman table's symbols into a 256-entry array without checking the
// symbol count a file declares, so a damaged JPEG can write past it; and it decodes a scan
// through whatever tables the scan selects, also ones the file never defined. Walks the
// file's marker segments as the decoder will and refuses any table that declares more than
// 256 symbols and any scan that uses an undefined table. True for files that are not JPEGs.
bool HasSafeJpegHuffmanTables(std::span<const std::uint8_t> Bytes);
