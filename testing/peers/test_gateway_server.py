"""Tests of the scripted test gateway (run: python3 -m unittest test_gateway_server)."""

import http.client
import json
import os
import ssl
import subprocess
import sys
import tempfile
import unittest

import gwwire
import peerlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFS = gwwire.Definitions.load(os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources",
                                            "Data", "gwmessagedef.txt"))
SCRIPT = {
    "replies": {
        "price/GetLatestPrice": [{"http": 500}, {"redirect": "/maintenance.html"},
                                 {"raw": "nothing"}, {"status": "NG", "errors": [
                                     {"errorLevelType": "E", "errorCode": "X1",
                                      "errorMessage": "bad"}]}],
        "reference/GetOpenContractList": [
            {"match": {"productId": "SPOT_EUR/JPY"}, "body": {"totalCount": "7"}},
            {"body": {"totalCount": "8"}}],
    },
}


class GatewayServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        peerlib.make_certs(cls.dir.name)
        cls.record = os.path.join(cls.dir.name, "record.jsonl")
        cls.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "gateway_server.py"),
             "--cert", os.path.join(cls.dir.name, "localhost.pem"),
             "--key", os.path.join(cls.dir.name, "localhost.key"),
             "--script", json.dumps(SCRIPT), "--record", cls.record, "--lifetime", "20"],
            stdout=subprocess.PIPE, text=True)
        cls.port = int(cls.proc.stdout.readline().split()[1])
        cls.tls = ssl.create_default_context(cafile=os.path.join(cls.dir.name, "ca.pem"))

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(5)
        cls.proc.stdout.close()
        cls.dir.cleanup()

    def post(self, type_id, body):
        data = gwwire.encode_request(DEFS, type_id, {"loginId": "u1"}, body)
        conn = http.client.HTTPSConnection("localhost", self.port, context=self.tls, timeout=5)
        conn.request("POST", "/gw/" + type_id, data,
                     {"Content-Type": "application/x-www-form-urlencoded"})
        resp = conn.getresponse()
        out = resp.status, dict(resp.getheaders()), resp.read()
        conn.close()
        return out

    def test_login_echoes_the_login_id_and_is_recorded(self):
        status, _, body = self.post("login/Login", {"loginId": "tr01", "password": "pw"})
        self.assertEqual(200, status)
        header, fields = gwwire.decode_reply(DEFS, body)
        self.assertEqual(b"OK", header[b"status"])
        self.assertEqual(b"tr01", fields[b"loginId"])
        self.assertEqual(b"ACC-tr01", fields[b"accountId"])
        with open(self.record, encoding="utf-8") as f:
            records = [json.loads(line) for line in f]
        login = [r for r in records if r["type"] == "login/Login"][-1]
        self.assertEqual("tr01", login["body"]["loginId"])
        self.assertEqual("u1", login["head"]["loginId"])

    def test_scripted_entries_in_turn_and_the_last_repeats(self):
        self.assertEqual(500, self.post("price/GetLatestPrice", {})[0])
        status, headers, _ = self.post("price/GetLatestPrice", {})
        self.assertEqual(302, status)
        self.assertEqual(f"https://localhost:{self.port}/maintenance.html", headers["Location"])
        self.assertEqual(b"nothing", self.post("price/GetLatestPrice", {})[2])
        for _ in range(2):
            header, _ = gwwire.decode_reply(DEFS, self.post("price/GetLatestPrice", {})[2])
            self.assertEqual(b"NG", header[b"status"])
            self.assertEqual(b"X1", header[b"errorInfoList"].rows[0][b"errorCode"])

    def test_an_entry_with_a_match_waits_for_a_request_it_matches(self):
        def count(body):
            _, fields = gwwire.decode_reply(
                DEFS, self.post("reference/GetOpenContractList", body)[2])
            return fields.get(b"totalCount", b"")
        # Requests of other products (or of none) get the default answer and leave the entry.
        self.assertEqual(b"", count({"productId": "SPOT_USD/JPY", "pageNo": "0"}))
        self.assertEqual(b"", count({"pageNo": "0"}))
        self.assertEqual(b"7", count({"productId": "SPOT_EUR/JPY", "pageNo": "0"}))
        self.assertEqual(b"8", count({"pageNo": "0"}))

    def test_pdf_and_unknown_types(self):
        status, _, body = self.post("login/GetAgreementDocumentPdf", {"agreementDocumentId": "d1"})
        self.assertEqual(200, status)
        self.assertTrue(body.startswith(b"%PDF-"))
        conn = http.client.HTTPSConnection("localhost", self.port, context=self.tls, timeout=5)
        conn.request("POST", "/gw/no/SuchType", b"requestParameter=")
        self.assertEqual(404, conn.getresponse().status)
        conn.close()


if __name__ == "__main__":
    unittest.main()
