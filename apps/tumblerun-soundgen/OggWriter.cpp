/*
 * Encodes a whole sound in memory to an Ogg Vorbis file. Samples go in chunks to the Vorbis
 * encoder, which yields blocks, then packets; the Ogg stream gathers packets into pages, and
 * WritePage puts the pages on disk. One flag, ok, carries any write failure through the loops, so
 * success and failure both end in the same cleanup.
 */
#include "OggWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <vorbis/vorbisenc.h>

namespace {

// The page points into the stream's own buffers, so it has to be written before the next call on
// that stream. A short write of either part counts as failure.
bool WritePage(std::FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}

}  // namespace

std::string WriteOgg(const std::filesystem::path& file, const std::vector<std::vector<float>>& channels, int rate,
                     float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Nothing but info exists yet and the file is not open, so a refusal here leaves an earlier
    // file of that name as it was.
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, quality) != 0) {
        vorbis_info_clear(&info);
        return "the encoder refused the rate or channel count";
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "tumblerun-soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);  // a fixed serial number: the same sound gives the same file

    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    bool ok = out != nullptr;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // A flush forces out pages that are not full, so the three headers are complete before any
    // audio and the audio starts on a page of its own, as Vorbis in Ogg requires.
    ogg_page page;
    while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(out, page);

    const size_t frames = channels.front().size();
    constexpr size_t kChunk = 4096;
    for (size_t at = 0; ok;) {
        // 10000 frames go in as 4096, 4096 and 1808; then n is 0, and that last pass drains the
        // encoder before the break.
        const size_t n = std::min(kChunk, frames - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t c = 0; c < channels.size(); ++c)
                for (size_t i = 0; i < n; ++i) buffer[c][i] = channels[c][at + i];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0: the end of the stream
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page) != 0) ok = WritePage(out, page);
            }
        }
        if (n == 0) break;
        at += n;
    }
    while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(out, page);
    // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
    // close.
    if (out && std::fclose(out) != 0) ok = false;
    // Torn down in reverse order of setup: block and dsp still refer to info, which goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok ? std::string() : "can't write " + file.string();
}
