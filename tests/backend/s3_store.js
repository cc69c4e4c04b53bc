// An S3-compatible object store on loopback for the tests (s3rver, installed
// with the server's packages): path-style buckets kept in a folder, the
// given bucket made at start, objects readable by anyone (a file host).
//
//   node s3_store.js PORT FOLDER BUCKET
'use strict';
const path = require('path');
const S3rver = require(path.join(__dirname, '../../server/node_modules/s3rver'));

const [port, folder, bucket] = process.argv.slice(2);
const publicRead = `<CORSConfiguration><CORSRule><AllowedOrigin>*</AllowedOrigin>
  <AllowedMethod>GET</AllowedMethod></CORSRule></CORSConfiguration>`;
new S3rver({
  port: Number(port), address: '127.0.0.1', directory: folder, silent: true,
  configureBuckets: [{ name: bucket, configs: [publicRead] }],
}).run().then(() => console.log('store ready'), (error) => {
  console.error(`store: ${error.message}`);
  process.exit(1);
});
