// Where the image writers put their bytes: a file, or (in tests) memory. A sink that has failed
// refuses every later write, so a writer checks once at its end or at each step, as it likes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class ImageSink {
  public:
    virtual ~ImageSink() = default;
    // Appends `count` bytes; false once any write has failed.
    bool put(const unsigned char* bytes, std::size_t count) {
        failed_ = failed_ || !write(bytes, count);
        return !failed_;
    }
    bool put_byte(int value) {
        const unsigned char byte = static_cast<unsigned char>(value);
        return put(&byte, 1);
    }
    // Replaces `count` bytes at offset `at` of those already put (a header completed at the
    // end); a sink that cannot go back fails.
    bool put_at(std::size_t at, const unsigned char* bytes, std::size_t count) {
        failed_ = failed_ || !rewrite(at, bytes, count);
        return !failed_;
    }
    bool failed() const { return failed_; }

  protected:
    virtual bool write(const unsigned char* bytes, std::size_t count) = 0;
    virtual bool rewrite(std::size_t, const unsigned char*, std::size_t) { return false; }

  private:
    bool failed_ = false;
};

// Bytes into an open file; a flush failure counts as a failed write.
class FileSink : public ImageSink {
  public:
    explicit FileSink(std::FILE* file) : file_(file) {}
    bool flush() { return put(nullptr, 0) && std::fflush(file_) == 0; }

  protected:
    bool write(const unsigned char* bytes, std::size_t count) override {
        return count == 0 || std::fwrite(bytes, 1, count, file_) == count;
    }
    bool rewrite(std::size_t at, const unsigned char* bytes, std::size_t count) override {
        return std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
               std::fwrite(bytes, 1, count, file_) == count && std::fseek(file_, 0, SEEK_END) == 0;
    }

  private:
    std::FILE* file_;
};

// Bytes kept in memory.
class BufferSink : public ImageSink {
  public:
    std::string bytes;

  protected:
    bool write(const unsigned char* data, std::size_t count) override {
        bytes.append(reinterpret_cast<const char*>(data), count);
        return true;
    }
    bool rewrite(std::size_t at, const unsigned char* data, std::size_t count) override {
        if (at > bytes.size() || count > bytes.size() - at) return false;
        bytes.replace(at, count, reinterpret_cast<const char*>(data), count);
        return true;
    }
};
