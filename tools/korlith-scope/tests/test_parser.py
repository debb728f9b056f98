import pytest

from korlith_scope.parser import LineParser, parse_line

GOOD = b"ADC1 Data: 20011 \r\n"


@pytest.mark.parametrize("line, code", [
    (b"ADC1 Data: 0 \r\n", 0),
    (b"ADC1 Data: A \r\n", 10),
    (b"ADC1 Data: 3FFFF \r\n", 0x3FFFF),
    (GOOD, 0x20011),
])
def test_report_lines_give_their_code(line, code):
    assert parse_line(line) == code


@pytest.mark.parametrize("line", [
    b"ADC1 Data: 2001 \r\n"[:12] + b"\n",       # cut
    b"ADC1 Data: 20011\r\n",                     # no space before CR
    b"ADC1 Data: 20011 \n",                      # no CR
    b"ADC1 Data: 2001g \r\n",                    # not hex
    b"ADC1 Data: 2001f \r\n",                    # lower case: %X never writes it
    b"ADC1 Data: 02001 \r\n",                    # leading zero: %X never writes it
    b"ADC1 Data: 40000 \r\n",                    # above 18 bits
    b"ADC1 Data: 123456 \r\n",                   # six digits
    b"ADC1 Data:  \r\n",                         # no digits
    b"ADC1 Data: 2\x0011 \r\n",                  # NUL inside
    b"xADC1 Data: 20011 \r\n",                   # noise before
    b"ADC1 DaADC1 Data: 20011 \r\n",             # a cut line run into the next one
    b"\r\n",
])
def test_anything_else_is_not_a_sample(line):
    assert parse_line(line) is None


def feed_all(chunks, **kwargs):
    parser = LineParser(**kwargs)
    results = []
    for chunk in chunks:
        results += parser.feed(chunk)
    return results + parser.finish()


def test_bad_lines_are_counted_and_reading_goes_on_after_the_next_line_feed():
    stream = (GOOD + b"ADC1 Data: 2\xff\xfe1 \r\n" + b"\x00" * 40 + b"\n" + b"Z" * 10_000 +
              b"\r\n" + GOOD + b"ADC1 Da")
    expected = [0x20011, None, None, None, 0x20011, None]  # the tail was cut by the end
    assert feed_all([stream]) == expected
    # The same, however the stream is split into reads.
    assert feed_all([stream[i:i + 1] for i in range(len(stream))]) == expected
    assert feed_all([stream[i:i + 7] for i in range(0, len(stream), 7)]) == expected


def test_an_overlong_line_is_not_kept_in_memory():
    parser = LineParser()
    for _ in range(1000):
        parser.feed(b"A" * 1000)
    assert len(parser._pending) == 0
    assert parser.feed(b"\n" + GOOD) == [None, 0x20011]


def test_a_port_opened_mid_line_drops_only_the_first_fragment():
    stream = b"a: 2001F \r\n" + GOOD + b"ADC1 Data: 20011 \r" + b"\n"
    assert feed_all([stream], joined_mid_stream=True) == [0x20011, 0x20011]
    assert feed_all([stream]) == [None, 0x20011, 0x20011]
    # A good first line is a sample, and only the first line is forgiven.
    assert feed_all([GOOD + b"junk\n"], joined_mid_stream=True) == [0x20011, None]
