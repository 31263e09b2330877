#pragma once
// A value, or the text of the failure that stood in its way.

#include <string>
#include <utility>
#include <variant>

namespace quenlodar {

template <class T>
class [[nodiscard]] Result {
 public:
  static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result failure(std::string text) {
    return Result(std::in_place_index<1>, std::move(text));
  }

  bool ok() const { return data_.index() == 0; }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  const std::string& error() const { return std::get<1>(data_); }

 private:
  template <std::size_t I, class V>
  Result(std::in_place_index_t<I> index, V&& v) : data_(index, std::forward<V>(v)) {}
  std::variant<T, std::string> data_;
};

}  // namespace quenlodar
